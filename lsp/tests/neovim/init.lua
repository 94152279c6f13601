-- The README's configuration for Neovim 0.7, with the server's path from VEXA_LSP.
local client_id
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'vhdl',
  callback = function(args)
    if not client_id then
      client_id = vim.lsp.start_client({
        name = 'vexa-lsp',
        cmd = { os.getenv('VEXA_LSP') or 'vexa-lsp' },
        root_dir = vim.fn.getcwd(),
        init_options = { std = '08' },
      })
    end
    vim.lsp.buf_attach_client(args.buf, client_id)
  end,
})
