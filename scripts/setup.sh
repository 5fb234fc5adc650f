#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running checkpass need
# (only those missing), and generates the locales the tests use. Idempotent; quiet when
# everything is already there. Runs as root, or through sudo.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config clang-format clang-tidy
  # libraries
  libtinyxml-dev libcurl4-openssl-dev libfreetype-dev libfontconfig-dev libpng-dev
  libpixman-1-dev libx11-dev libxext-dev uuid-dev libmicrohttpd-dev rapidjson-dev nettle-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev curl valgrind openssl
  xvfb xdotool xclip x11-utils openbox wrk nginx-light libxdamage-dev
  # fuzz targets: clang with libFuzzer and the sanitizer runtimes, the symbolizer for their
  # reports (scripts/fuzz.sh)
  clang libclang-rt-14-dev llvm
  # install rules and their checks (desktop file, AppStream data, manual pages, service
  # unit), and the Debian package with its checks
  desktop-file-utils appstream man-db groff-base systemd dpkg-dev fakeroot file lintian
  # program (AR PL UMing stands in for 宋体: a Song face whose 12-pixel cell fits the boxes;
  # ca-certificates: the system's CA store that verifies HTTPS services)
  fonts-dejavu-core fonts-arphic-uming fonts-wqy-zenhei john-data locales ca-certificates
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # nginx is a benchmark peer only; it must not keep a server running.
  if command -v systemctl >/dev/null 2>&1; then as_root systemctl disable --now nginx >/dev/null 2>&1 || true; fi
  as_root service nginx stop >/dev/null 2>&1 || true
fi

# Locales used by the tests: a double-byte code page, and UTF-8 ones in English and in
# Chinese (the program's two languages).
have_locale() { locale -a 2>/dev/null | grep -qix "$1"; }
if ! have_locale 'zh_CN.gbk'; then
  as_root localedef -i zh_CN -f GBK zh_CN.GBK >/dev/null 2>&1 || as_root localedef -i zh_CN -f GBK zh_CN.GBK
fi
if ! have_locale 'en_US.utf8'; then
  as_root localedef -i en_US -f UTF-8 en_US.UTF-8
fi
if ! have_locale 'zh_CN.utf8'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
