-- The loop of bench_integerloop in Lua 5.4, for comparison:
-- FOR I = 1 TO 3000: FOR J = 1 TO 1000: K = (I + J) AND 255: NEXT: NEXT
-- K is global, as every variable of a compiled BASIC program is.
local runs = tonumber(arg[1]) or 10
local best = math.huge
for _ = 1, runs do
  local t = os.clock()
  for i = 1, 3000 do
    for j = 1, 1000 do
      K = (i + j) & 255
    end
  end
  best = math.min(best, os.clock() - t)
end
print(string.format("lua5.4 integer loop: %.1f ms (best of %d)", best * 1000, runs))
