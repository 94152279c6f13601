-- Drives the attached server as a user would; each step's failure ends Neovim with code 1 and a
-- line on standard error.
local function fail(text)
  io.stderr:write('neovim: ' .. text .. '\n')
  vim.cmd('cquit 1')
  error(text)
end

local function client()
  for _, c in pairs(vim.lsp.buf_get_clients(0)) do return c end
end

local function run()
  if not vim.wait(10000, function() return client() ~= nil and client().server_capabilities ~= nil end, 50) then
    fail('the server did not attach')
  end

  local function diagnostics() return vim.diagnostic.get(0) end

  -- A typo in an edit: the server reports the undeclared name.
  local line = vim.api.nvim_buf_get_lines(0, 5, 6, false)[1]
  vim.api.nvim_buf_set_lines(0, 5, 6, false, { (line:gsub('WIDTH', 'WIDHT')) })
  if not vim.wait(10000, function()
    for _, d in ipairs(diagnostics()) do
      if d.message:find('`widht` is not declared', 1, true) and d.lnum == 5 then return true end
    end
    return false
  end, 50) then
    fail('no diagnostic for the typo: ' .. vim.inspect(diagnostics()))
  end
  vim.api.nvim_buf_set_lines(0, 5, 6, false, { line })
  if not vim.wait(10000, function() return #diagnostics() == 0 end, 50) then
    fail('the mended typo kept its diagnostic: ' .. vim.inspect(diagnostics()))
  end

  -- Definition into the package's file, and hover.
  vim.api.nvim_win_set_cursor(0, { 6, (line:find('WIDTH')) })
  local params = vim.lsp.util.make_position_params()
  local answer = client().request_sync('textDocument/definition', params, 5000, 0)
  local result = answer and answer.result
  if type(result) ~= 'table' or not tostring(result.uri):match('/pkg%.vhd$') or result.range.start.line ~= 1 then
    fail('definition: ' .. vim.inspect(answer))
  end
  answer = client().request_sync('textDocument/hover', params, 5000, 0)
  result = answer and answer.result
  if type(result) ~= 'table' or not result.contents.value:find('constant WIDTH : natural := 8;', 1, true) then
    fail('hover: ' .. vim.inspect(answer))
  end
end

local ok, err = pcall(run)
if not ok then fail(tostring(err)) end
vim.cmd('qall!')
