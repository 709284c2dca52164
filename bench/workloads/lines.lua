-- 100,000 printed lines.
for n = 1, 100000 do print("LINE " .. n) end
