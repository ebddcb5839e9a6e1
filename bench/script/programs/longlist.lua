-- A singly linked list of a million tables, as in the PSL twin: built,
-- walked, then dropped and collected; prints the number of nodes walked.
local head = {value = 0}
local cur = head
for i = 1, 999999 do
  local node = {value = i}
  cur.next = node
  cur = node
end
local count = 0
cur = head
while cur do
  count = count + 1
  cur = cur.next
end
head = nil
cur = nil
collectgarbage("collect")
print(count)
