-- A counting loop of ten million steps, statement for statement as the PSL
-- program (a test, an add and a step each time round).
local count = 0
local i = 0
while i < 10000000 do
  count = count + 2
  i = i + 1
end
print(count)
