-- Spectral norm as scripts usually write it: the matrix entry is a small
-- function called in the inner loop, and the vectors are passed as tables.
-- Printed in billionths.
local function A(i, j)
  local ij = i + j
  return 1.0 / (ij * (ij + 1) // 2 + i + 1)
end

local function mulAv(n, v, av)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + A(i, j) * v[j] end
    av[i] = sum
  end
end

local function mulAtv(n, v, atv)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + A(j, i) * v[j] end
    atv[i] = sum
  end
end

local function mulAtAv(n, v, atav, scratch)
  mulAv(n, v, scratch)
  mulAtv(n, scratch, atav)
end

local n = 200
local u, v, scratch = {}, {}, {}
for i = 0, n - 1 do
  u[i] = 1.0
  v[i] = 0.0
  scratch[i] = 0.0
end
for round = 1, 10 do
  mulAtAv(n, u, v, scratch)
  mulAtAv(n, v, u, scratch)
end
local vBv, vv = 0.0, 0.0
for i = 0, n - 1 do
  vBv = vBv + u[i] * v[i]
  vv = vv + v[i] * v[i]
end
print(math.floor(math.sqrt(vBv / vv) * 1000000000.0))
