-- 500 coroutines, each resumed 60 times.
local function worker(start)
  local total = start
  while true do
    total = total + 1
    coroutine.yield(total)
  end
end
local threads = {}
local i = 0
while i < 500 do
  threads[i] = coroutine.wrap(worker)
  i = i + 1
end
local sum = 0
local round = 0
while round < 60 do
  i = 0
  while i < 500 do
    sum = sum + threads[i](i)
    i = i + 1
  end
  round = round + 1
end
print(sum)
