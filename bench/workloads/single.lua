local x = 0.0
for i = 1, 3000 do
  for j = 1, 1000 do
    x = x + i * 0.5
  end
end
