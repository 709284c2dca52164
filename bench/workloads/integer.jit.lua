-- LuaJIT has no & operator: the same loop with bit.band.
local band = bit.band
local k
for i = 1, 3000 do
  for j = 1, 1000 do
    k = band(i + j, 255)
  end
end
