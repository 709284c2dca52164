-- Graphics fill into a 640 x 480 bitmap: 30 rounds of a filled box, a row
-- of points, a circle (midpoint algorithm) and a flood fill inside it
-- (scan lines with a stack).
local W, H = 640, 480
local px = {}
local function pset(x, y, c) if x >= 0 and x < W and y >= 0 and y < H then px[y * W + x] = c end end
local function box(x1, y1, x2, y2, c)
  for y = y1, y2 do local o = y * W for x = x1, x2 do px[o + x] = c end end
end
local function circle(cx, cy, r, c)
  local x, y, d = r, 0, 1 - r
  while x >= y do
    pset(cx + x, cy + y, c); pset(cx - x, cy + y, c); pset(cx + x, cy - y, c); pset(cx - x, cy - y, c)
    pset(cx + y, cy + x, c); pset(cx - y, cy + x, c); pset(cx + y, cy - x, c); pset(cx - y, cy - x, c)
    y = y + 1
    if d < 0 then d = d + 2 * y + 1 else x = x - 1; d = d + 2 * (y - x) + 1 end
  end
end
local function paint(sx, sy, fill, border)
  local stack = { sx, sy }
  while #stack > 0 do
    local y = table.remove(stack); local x = table.remove(stack)
    local o = y * W
    local c = px[o + x]
    if c ~= border and c ~= fill then
      local l, r = x, x
      while l > 0 and px[o + l - 1] ~= border and px[o + l - 1] ~= fill do l = l - 1 end
      while r < W - 1 and px[o + r + 1] ~= border and px[o + r + 1] ~= fill do r = r + 1 end
      for i = l, r do px[o + i] = fill end
      for _, ny in ipairs({ y - 1, y + 1 }) do
        if ny >= 0 and ny < H then
          local no = ny * W
          local inspan = false
          for i = l, r do
            local nc = px[no + i]
            local open = nc ~= border and nc ~= fill
            if open and not inspan then stack[#stack + 1] = i; stack[#stack + 1] = ny end
            inspan = open
          end
        end
      end
    end
  end
end
for r = 1, 30 do
  box(0, 0, W - 1, H - 1, (r % 2) * 8 + 1)
  for x = 0, W - 1, 2 do pset(x, r, 15) end
  circle(320, 240, 100 + r, 14)
  paint(320, 240, 2, 14)
end
print(px[240 * W + 320])
