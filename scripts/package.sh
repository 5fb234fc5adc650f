#!/usr/bin/env bash
# Builds the Debian package build/package/checkpass_<version>_amd64.deb (a Release build with
# Debian's hardening flags, packed by CPack), checks it with lintian (no error may remain;
# the warnings are printed), and installs it into a throw-away root with dpkg --root to run
# both programs from there. Not part of the tests: it builds everything a third time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/package
jobs=${CHECKPASS_JOBS:-$(nproc)}
# Debian's compiler and linker flags (hardening included); CMake does not read CPPFLAGS.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKPASS_TESTS=OFF \
  -DCHECKPASS_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# The query library travels inside checkpass as data, where CPack's shlibdeps does not see
# what it links: the dependencies of all three binaries are computed here. libcurl is loaded
# by the query library at its first query (dlopen of libcurl.so.4), which shlibdeps cannot
# see either: it is named here, at the version that has CURLOPT_PROTOCOLS_STR. So is ICU,
# which the platform layer loads (libicuuc.so.72) when code page 936 first converts.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: checkpass\n\nPackage: checkpass\nArchitecture: any\n' > "$work/debian/control"
binaries=()
# The accessibility bridge module (its libatk-bridge brings libdbus, which the program also
# loads when it looks for an accessibility bus) is loaded at run time too.
for binary in app/checkpass server/checkpass-server querylib/libcloudsdk.so \
    app/checkpass-a11y.so; do
  binaries+=("$(realpath "$build/$binary")")
done
depends=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# fontconfig (when a face must be found) and nettle (SHA-1 and NTLM) are loaded by
# checkpass at run time too, by their sonames; the service links nettle, so shlibdeps
# names it already. The service's default list, so that it starts once enabled with
# nothing else to do.
depends="$depends, libcurl4 (>= 7.85.0), libicu72, libfontconfig1, john-data"
case "$depends" in *libnettle8*) ;; *) depends="$depends, libnettle8" ;; esac

(cd "$build" && cpack --config CPackConfig.cmake -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF \
  -D CPACK_DEBIAN_PACKAGE_DEPENDS="$depends")
version=$(sed -n 's/^#define CHECKPASS_VERSION "\(.*\)"$/\1/p' "$build/generated/checkpass_version.h")
deb="$build/checkpass_${version}_amd64.deb"
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || {
  echo "package.sh: lintian reports errors" >&2
  exit 1
}

# The system-wide settings are a configuration file of the package: an admin's changes
# survive upgrades.
dpkg-deb --info "$deb" conffiles | grep -qx /etc/checkpass/checkpass.conf || {
  echo "package.sh: /etc/checkpass/checkpass.conf is not a configuration file of the package" >&2
  exit 1
}

echo "== installed into a fresh root with dpkg --root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The root holds no other package, so the dependencies (checked by lintian and shlibdeps)
# cannot be met inside it; the programs run on this machine's libraries.
dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >/dev/null 2>&1
dpkg --root="$root" -L checkpass | sort
"$root/usr/bin/checkpass" --version
"$root/usr/bin/checkpass-server" --version
echo "package.sh: $deb is built and checked"
