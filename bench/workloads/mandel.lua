-- Text-mode Mandelbrot: 79 x 25 cells, at most 200 iterations a cell,
-- drawn ten times.
for p = 1, 10 do
  for y = -12, 12 do
    local l = {}
    for x = -39, 39 do
      local cr, ci = x / 30 - 0.6, y / 12
      local zr, zi, n = 0, 0, 0
      while n < 200 and zr * zr + zi * zi < 4 do
        local t = zr * zr - zi * zi + cr
        zi = 2 * zr * zi + ci
        zr = t
        n = n + 1
      end
      l[#l + 1] = n == 200 and "@" or string.char(32 + n % 16)
    end
    print(table.concat(l))
  end
end
