-- A million calls of a small closure that adds a captured step.
local function makeAdder(step)
  return function(x) return x + step end
end
local add = makeAdder(3)
local total = 0
for i = 1, 1000000 do
  total = add(total)
  if total >= 1000000 then total = total - 999999 end
end
print(total)
