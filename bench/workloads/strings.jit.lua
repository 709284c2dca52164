-- LuaJIT has no // operator: the same loop with math.floor.
local floor = math.floor
local s = ""
for i = 1, 200000 do
  s = string.sub(string.char(65 + i - floor(i / 26) * 26) .. s, 1, 40)
end
