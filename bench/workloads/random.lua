-- Random-access file: 50,000 writes and 50,000 reads of 32-byte records
-- spread over 1,000 record numbers.
local f = assert(io.open("rndbench.dat", "w+b"))
local function pad(s, n) return (s .. string.rep(" ", n)):sub(1, n) end
for j = 1, 50 do
  for r = 1, 1000 do
    f:seek("set", (r - 1) * 32)
    f:write(pad(" " .. r, 8) .. pad("record", 24))
  end
end
local t, r = 0, 1001
for j = 1, 50000 do
  r = r + 7; if r > 1000 then r = r - 1000 end
  f:seek("set", (r - 1) * 32)
  local rec = f:read(32)
  t = t + tonumber(rec:sub(1, 8))
end
f:close()
os.remove("rndbench.dat")
print(t)
