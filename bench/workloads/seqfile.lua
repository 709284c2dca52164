-- Sequential file: 100,000 lines written and read back.
local f = assert(io.open("seqbench.txt", "w"))
for i = 1, 100000 do f:write(" ", i, " ,record\r\n") end
f:close()
local t, n, a = 0, 0, ""
for line in io.lines("seqbench.txt") do
  local ns, s = line:match("^%s*(%-?%d+)%s*,([^\r]*)")
  n, a = tonumber(ns), s
  t = t + 1
end
os.remove("seqbench.txt")
print(t, n, a)
