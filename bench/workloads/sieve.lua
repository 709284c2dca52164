-- Sieve of Eratosthenes: 20 passes over 8191 flags (the classic byte sieve).
local f = {}
local c
for p = 1, 20 do
  c = 0
  for i = 0, 8190 do f[i] = 1 end
  for i = 0, 8190 do
    if f[i] ~= 0 then
      local q = i + i + 3
      local k = i + q
      while k <= 8190 do
        f[k] = 0
        k = k + q
      end
      c = c + 1
    end
  end
end
print(c)
