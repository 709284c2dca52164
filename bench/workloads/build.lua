-- String builder: 100,000 passes of a concatenation, a search and a cut.
local s, n, c = "", 0, 0
for i = 1, 100000 do
  c = c + 1; if c == 26 then c = 0 end
  s = s .. string.char(65 + c)
  local p = string.find(s, "XYZ", 1, true) or 0
  if p > 0 then s = string.sub(s, p + 3, p + 22) end
  n = n + p
end
print(#s, n)
