-- Five bodies pulling on each other, moved on in n small time steps; the
-- total energy before and after, in millionths (magnitude only).
local count = 5
local x, y, z, vx, vy, vz, m = {}, {}, {}, {}, {}, {}, {}
for i = 0, count - 1 do
  x[i] = 1.0 * i
  y[i] = 0.5 * i - 1.0
  z[i] = 0.25 * i * i
  vx[i] = 0.01 * i
  vy[i] = 0.02 - 0.005 * i
  vz[i] = 0.0
  m[i] = 1.0 + 0.1 * i
end

local function energy()
  local e = 0.0
  for i = 0, count - 1 do
    e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
    for j = i + 1, count - 1 do
      local dx = x[i] - x[j]
      local dy = y[i] - y[j]
      local dz = z[i] - z[j]
      e = e - m[i] * m[j] / math.sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end

local function advance(steps)
  local dt = 0.001
  for s = 1, steps do
    for i = 0, count - 1 do
      for j = i + 1, count - 1 do
        local dx = x[i] - x[j]
        local dy = y[i] - y[j]
        local dz = z[i] - z[j]
        local d2 = dx * dx + dy * dy + dz * dz
        local mag = dt / (d2 * math.sqrt(d2))
        local mi = m[i] * mag
        local mj = m[j] * mag
        vx[i] = vx[i] - dx * mj
        vy[i] = vy[i] - dy * mj
        vz[i] = vz[i] - dz * mj
        vx[j] = vx[j] + dx * mi
        vy[j] = vy[j] + dy * mi
        vz[j] = vz[j] + dz * mi
      end
    end
    for i = 0, count - 1 do
      x[i] = x[i] + dt * vx[i]
      y[i] = y[i] + dt * vy[i]
      z[i] = z[i] + dt * vz[i]
    end
  end
end

local function millionths(e)
  local v = e * 1000000.0
  if v < 0 then v = -v end
  return math.floor(v)
end

io.write(millionths(energy()), " ")
advance(100000)
print(millionths(energy()))
