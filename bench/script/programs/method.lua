-- A million method calls on one instance.
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({count = 0}, Counter) end
function Counter:add(n) self.count = self.count + n end
local counter = Counter.new()
local i = 0
while i < 1000000 do
  counter:add(3)
  i = i + 1
end
print(counter.count)
