#!/usr/bin/env bash
# Neovim, headless, as the editor of a small workspace served by vexa-lsp: attach, a typo's
# diagnostic after an edit, definition into another file, hover. Skipped (77) without nvim.
set -euo pipefail
lsp=$1
if ! command -v nvim >/dev/null 2>&1; then
  echo "skipped: nvim is not installed (apt-get install neovim)"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ws" "$work/home"
cat > "$work/ws/pkg.vhd" <<'VHDL'
package util is
  constant WIDTH : natural := 8;
end package;
VHDL
cat > "$work/ws/top.vhd" <<'VHDL'
use work.util.all;

entity top is
end entity;
architecture rtl of top is
  signal q : bit_vector(WIDTH - 1 downto 0);
begin
end architecture;
VHDL
cd "$work/ws"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_STATE_HOME="$work/home/state" XDG_CACHE_HOME="$work/home/cache" VEXA_LSP="$lsp"
if ! timeout 60 nvim --headless -i NONE -u "$here/neovim/init.lua" -c "luafile $here/neovim/drive.lua" top.vhd \
    </dev/null >"$work/out" 2>"$work/err"; then
  cat "$work/err" >&2
  echo "neovim: failed" >&2
  exit 1
fi
echo "neovim: attached, diagnostics, definition and hover answered"
