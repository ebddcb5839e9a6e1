-- A counting loop of ten million steps.
local count = 0
for i = 0, 9999999 do
  count = count + 2
end
print(count)
