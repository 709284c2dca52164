local k
for i = 1, 3000 do
  for j = 1, 1000 do
    k = (i + j) & 255
  end
end
