-- The largest singular value of an n x n matrix with entries
-- 1 / ((i + j)(i + j + 1) / 2 + i + 1), by ten rounds of power iteration;
-- printed in billionths.
local n = 200
local u, v, t = {}, {}, {}
for i = 0, n - 1 do
  u[i] = 1.0
  v[i] = 0.0
  t[i] = 0.0
end

-- dst = A' (A src)
local function times(src, dst)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + src[j] / ((i + j) * (i + j + 1) // 2 + i + 1) end
    t[i] = sum
  end
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + t[j] / ((j + i) * (j + i + 1) // 2 + j + 1) end
    dst[i] = sum
  end
end

for round = 1, 10 do
  times(u, v)
  times(v, u)
end
local vBv, vv = 0.0, 0.0
for i = 0, n - 1 do
  vBv = vBv + u[i] * v[i]
  vv = vv + v[i] * v[i]
end
print(math.floor(math.sqrt(vBv / vv) * 1000000000.0))
