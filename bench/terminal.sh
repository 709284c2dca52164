#!/usr/bin/env bash
# What showing a program in a terminal costs: the same two programs run
# with --terminal in a 100 x 30 tmux terminal and with --headless, the best
# of five runs of each in milliseconds. "lines" prints 20 000 lines that
# scroll the text screen; "picture" draws 30 000 lines in mode 12. Run
# from the repository with a release build:
#   bench/terminal.sh [build/release/bin]
set -euo pipefail
bin="$(cd "${1:-$(dirname "$0")/../build/release/bin}" && pwd)"
work="$(mktemp -d)"
trap 'tmux -L "wkvbench$$" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

cat > "$work/lines.kvs" <<'LISTING'
    FOR int 1, int 20000, int 1, ivar 0, done
    PRINTSEMI lit "line number "
    PRINT ivar 0
    NEXT
done:
    END
LISTING
cat > "$work/picture.kvs" <<'LISTING'
    SCREEN int 12, int 1, int 32001, int 32001
    FOR int 0, int 30000, int 1, ivar 0, done
    LINE 0, { AND int t0 ivar 0, int 511 } itemp 0, int 0, 0, int 320, int 479, { AND int t1 ivar 0, int 15 } itemp 1, 0, int 32001
    NEXT
done:
    END
LISTING
for p in lines picture; do "$bin/kvasm" -o "$work/$p" "$work/$p.kvs"; done

cat > "$work/run.sh" <<SCRIPT
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY WKVLIB_OPTIONS
export TERM=tmux-256color LANG=C.UTF-8
for p in lines picture; do
  for mode in --terminal --headless; do
    for i in 1 2 3 4 5; do
      s=\$(date +%s%N); "$bin/wkvlib12" \$mode "$work/\$p"; e=\$(date +%s%N)
      echo "\$p \$mode \$(( (e - s) / 1000000 ))" >> "$work/times"
    done
  done
done
echo done > "$work/finished"
SCRIPT
chmod +x "$work/run.sh"
tmux -L "wkvbench$$" -f /dev/null -u new-session -d -x 100 -y 30 "$work/run.sh; sleep 60"
while [ ! -e "$work/finished" ]; do sleep 0.2; done
awk '{ k = $1 " " $2; if (!(k in best) || $3 < best[k]) best[k] = $3 }
     END { for (k in best) printf "%s: %d ms (best of 5)\n", k, best[k] }' "$work/times" | sort
