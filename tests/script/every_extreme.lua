-- Calls every registration of every_name.lua again, once for each number
-- argument and each extreme value (2^31 - 1, -2^31, NaN, +inf, -inf) put in
-- its place, the other arguments as every_name.lua gives them. Run after
-- every_name.lua (which leaves its calls in EveryNameCalls). A call may
-- succeed or raise an argument error; what it must not do is overflow,
-- convert out of range or crash, which the sanitizers report.
-- Returns the number of calls made.

local extremes = { 2147483647, -2147483648, 0 / 0, 1 / 0, -1 / 0 }
local none = EveryNameNone
local made = 0

for _, entry in ipairs(EveryNameCalls) do
  local refused = entry[1] == "!"
  local first = refused and 2 or 1
  local f = _G[entry[first]]
  local last = table.maxn(entry)
  local args, n = {}, 0
  for i = first + 1, last do
    local a = entry[i]
    if type(a) == "function" then a = a() elseif a == none then a = nil end
    n = n + 1
    args[n] = a
  end
  if type(f) == "function" then
    for i = 1, n do
      if type(args[i]) == "number" then
        local kept = args[i]
        for _, x in ipairs(extremes) do
          args[i] = x
          pcall(f, unpack(args, 1, n))
          made = made + 1
        end
        args[i] = kept
      end
    end
  end
end
return made
