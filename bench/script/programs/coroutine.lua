-- 500 coroutines, each resumed 60 times.
local function worker(start)
  local total = start
  while true do
    total = total + 1
    coroutine.yield(total)
  end
end
local threads = {}
for i = 0, 499 do
  threads[i] = coroutine.wrap(worker)
end
local sum = 0
for round = 1, 60 do
  for i = 0, 499 do
    sum = sum + threads[i](i)
  end
end
print(sum)
