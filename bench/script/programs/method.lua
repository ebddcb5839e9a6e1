-- A million method calls on one instance.
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({count = 0}, Counter) end
function Counter:add(n) self.count = self.count + n end
local counter = Counter.new()
for i = 0, 999999 do
  counter:add(3)
end
print(counter.count)
