-- n pseudo-random ints sorted in place by recursive quicksort; then a check
-- that they are in order and a few of them.
local data = {}
local n = 200000
local seed = 42
for i = 0, n - 1 do
  seed = (seed * 75 + 74) % 65537
  data[i] = seed
end

local function sort(lo, hi)
  while lo < hi do
    local pivot = data[(lo + hi) // 2]
    local i = lo
    local j = hi
    while i <= j do
      while data[i] < pivot do i = i + 1 end
      while data[j] > pivot do j = j - 1 end
      if i <= j then
        local swap = data[i]
        data[i] = data[j]
        data[j] = swap
        i = i + 1
        j = j - 1
      end
    end
    if j - lo < hi - i then
      sort(lo, j)
      lo = i
    else
      sort(i, hi)
      hi = j
    end
  end
end

sort(0, n - 1)
local ordered = 1
for i = 1, n - 1 do
  if data[i - 1] > data[i] then ordered = 0 end
end
print(ordered .. " " .. data[0] .. " " .. data[n // 2] .. " " .. data[n - 1])
