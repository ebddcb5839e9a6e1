-- Binary trees: a tree of the given depth is a table of two subtrees, a
-- leaf an empty table. Trees of depth 4, 6, ... up to the maximum are made
-- and walked many times, beside one long-lived tree; prints the checksums.
local function make(depth)
  if depth == 0 then return {} end
  return { make(depth - 1), make(depth - 1) }
end

local function check(tree)
  if #tree == 0 then return 1 end
  return 1 + check(tree[1]) + check(tree[2])
end

local maxDepth = 14
local out = { check(make(maxDepth + 1)) }
local longLived = make(maxDepth)
for depth = 4, maxDepth, 2 do
  local iterations = 1 << (maxDepth - depth + 4)
  local total = 0
  for i = 1, iterations do total = total + check(make(depth)) end
  out[#out + 1] = total
end
out[#out + 1] = check(longLived)
print(table.concat(out, " "))
