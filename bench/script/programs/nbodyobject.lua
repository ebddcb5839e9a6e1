-- Five bodies as tables of float fields, pulling on each other through n
-- small time steps; the total energy before and after, in millionths
-- (magnitude only).
local count = 5
local bodies = {}
for i = 0, count - 1 do
  bodies[i] = {
    x = 1.0 * i, y = 0.5 * i - 1.0, z = 0.25 * i * i,
    vx = 0.01 * i, vy = 0.02 - 0.005 * i, vz = 0.0,
    mass = 1.0 + 0.1 * i,
  }
end

local function energy()
  local e = 0.0
  for i = 0, count - 1 do
    local bi = bodies[i]
    e = e + 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
    for j = i + 1, count - 1 do
      local bj = bodies[j]
      local dx = bi.x - bj.x
      local dy = bi.y - bj.y
      local dz = bi.z - bj.z
      e = e - bi.mass * bj.mass / math.sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end

local function advance(steps)
  local dt = 0.001
  for s = 1, steps do
    for i = 0, count - 1 do
      local bi = bodies[i]
      for j = i + 1, count - 1 do
        local bj = bodies[j]
        local dx = bi.x - bj.x
        local dy = bi.y - bj.y
        local dz = bi.z - bj.z
        local d2 = dx * dx + dy * dy + dz * dz
        local mag = dt / (d2 * math.sqrt(d2))
        local mi = bi.mass * mag
        local mj = bj.mass * mag
        bi.vx = bi.vx - dx * mj
        bi.vy = bi.vy - dy * mj
        bi.vz = bi.vz - dz * mj
        bj.vx = bj.vx + dx * mi
        bj.vy = bj.vy + dy * mi
        bj.vz = bj.vz + dz * mi
      end
    end
    for i = 0, count - 1 do
      local b = bodies[i]
      b.x = b.x + dt * b.vx
      b.y = b.y + dt * b.vy
      b.z = b.z + dt * b.vz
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
