-- wrk script: GET /range/XXXXX for each prefix of the file RANGE_PREFIXES in turn, with
-- "Add-Padding: true" when ADD_PADDING is set, and "?mode=KIND" when RANGE_MODE is.
local paths = {}
local mode = os.getenv("RANGE_MODE")
local query = mode and ("?mode=" .. mode) or ""
for line in io.lines(os.getenv("RANGE_PREFIXES")) do
  paths[#paths + 1] = "/range/" .. line .. query
end
if os.getenv("ADD_PADDING") then
  wrk.headers["Add-Padding"] = "true"
end
local next_path = 0
request = function()
  next_path = next_path % #paths + 1
  return wrk.format("GET", paths[next_path])
end
