#!/usr/bin/env bash
# The Wine session the Windows programs run in: an X display (Xvfb) and a private prefix of the
# given architecture with a virtual desktop, Japanese fonts and a running wineserver.
#   session.sh check ARCH       exits 0 when this host can run ARCH (win32 or win64), else says why
#   session.sh pick             prints win32 where this host runs it, else win64 (saying why)
#   session.sh start DIR ARCH KEEPER
#                               prints the variables to export (DISPLAY, WINEPREFIX, WINELOADER, ...);
#                               a step that fails ends it non-zero with one line naming the step.
#                               KEEPER is the desktop keeper's exe (tests/helpers/desktop_keeper),
#                               kept running on the session's desktop until stop
#   session.sh stop DIR
# The loader is named explicitly: Debian's wine wrapper prefers the 32-bit one even where the
# kernel cannot run it. MORVEL_WINE32_LOADER, MORVEL_WINE64_LOADER and MORVEL_WINESERVER replace
# the loaders and the server (to test the check and the start's failures). Every step that waits
# has an end: a Wine program run to its end, or a wait for the server to end, that takes longer
# than MORVEL_SESSION_STEP_SECONDS (300 by default) is ended and fails; the start checks its
# settings in seconds (session_settings.sh) and its arguments before anything starts, refusing a
# bad one in one line, exit code 2. An interrupted start (Ctrl-C, TERM, HUP) stops whatever of the
# session it started, and dies of that signal. The stop runs once this script has ended, where no
# further Ctrl-C reaches it (supervised.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/pid_files.sh"
source "$here/session_settings.sh"

loader_for() {
  case $1 in
    win32) echo "${MORVEL_WINE32_LOADER:-/usr/lib/wine/wine}" ;;
    win64) echo "${MORVEL_WINE64_LOADER:-/usr/lib/wine/wine64}" ;;
    *) echo "session: unknown architecture '$1' (win32 or win64)" >&2; exit 2 ;;
  esac
}

usage() {
  echo "usage: $0 check ARCH | pick | start DIR ARCH KEEPER | stop DIR" >&2
  exit 2
}

case ${1:-} in
  check) [ $# -eq 2 ] || usage; loader_for "$2" >/dev/null ;;
  pick) [ $# -eq 1 ] || usage ;;
  start)
    [ $# -eq 4 ] || usage
    check_session_settings
    loader_for "$3" >/dev/null
    if [ ! -f "$4" ]; then
      echo "session: KEEPER must name the desktop keeper's exe, not '$4': build it first" >&2
      exit 2
    fi
    if [ -n "${MORVEL_WINESERVER:-}" ] && [ ! -x "$MORVEL_WINESERVER" ]; then
      echo "session: MORVEL_WINESERVER must name a program, not '$MORVEL_WINESERVER'" >&2
      exit 2
    fi ;;
  stop) [ $# -eq 2 ] || usage ;;
  # The stop itself, run by the supervisor's clean-up.
  stopping) ;;
  *) usage ;;
esac
[ "$1" = stopping ] || source "$here/../common/supervised.sh"

# Runs the loader itself, which is what fails on a kernel without 32-bit emulation.
check() {
  local loader output
  loader=$(loader_for "$1")
  if output=$("$loader" --version 2>&1); then return 0; fi
  output=${output##*$'\n'}
  echo "${output#"${BASH_SOURCE[0]}: line "*": "}"
  return 1
}

pick() {
  local why
  if why=$(check win32); then
    echo win32
  else
    echo "the 32-bit build cannot run here ($why): using the 64-bit one" >&2
    echo win64
  fi
}

fail() {
  echo "session: $*" >&2
  exit 1
}

# A new prefix, checked: under load wineboot can leave one half made, which then cannot run
# programs ("Bad EXE format"). Each step says when it fails: the caller runs this under "if !",
# where set -e does not stop it.
make_prefix() {
  local dir=$1 wine=(bounded env MORVEL_SERVER_ENSURED=1 "$here/run-in-wine.sh") reg
  rm -rf "$WINEPREFIX" || return 1
  "${wine[@]}" wineboot.exe -i </dev/null >"$dir/wineboot.log" 2>&1 || return 1
  bounded "$WINESERVER" -w || return 1
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts" || return 1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
  # UTF-16 so that the Japanese face name arrives intact whatever the code page.
  iconv -f UTF-8 -t UTF-16 "$here/prefix.reg" >"$dir/prefix-utf16.reg" || return 1
  reg=$("${wine[@]}" winepath.exe -w "$dir/prefix-utf16.reg" </dev/null) || return 1
  "${wine[@]}" regedit.exe /S "$reg" </dev/null >>"$dir/wineboot.log" 2>&1 || return 1
  bounded "$WINESERVER" -w || return 1
  # A program runs, and sees the settings imported above.
  "${wine[@]}" reg.exe query 'HKCU\Control Panel\Desktop' /v LogPixels </dev/null 2>&1 |
    grep -q LogPixels
}

# The display of the session's own Xvfb, where that still runs and listens on the display's
# socket; fails otherwise. (Started with -displayfd, Xvfb keeps no lock file: the socket it
# listens on is what holds the display.)
display_still_held() {
  local record display inode link
  record=$(cat "$1/xvfb.pid" 2>/dev/null) && recorded_process_runs "$record" || return 1
  display=$(cat "$1/xvfb.display" 2>/dev/null) && [[ $display =~ ^:[0-9]+$ ]] || return 1
  # Listening sockets (flags 00010000) at the display's path or its abstract name.
  for inode in $(awk -v path="/tmp/.X11-unix/X${display#:}" \
    '$4 == "00010000" && ($8 == path || $8 == "@" path) { print $7 }' /proc/net/unix); do
    for link in "/proc/${record%% *}/fd/"*; do
      [ "$(readlink "$link")" != "socket:[$inode]" ] || { echo "$display"; return 0; }
    done
  done
  return 1
}

# Starts the session's Xvfb on a free display of its own choosing: its number in display_number.
# X servers that look for a free display at the same moment can each end without one (seen with
# many sessions started side by side), so a server that ends without a display is tried again, up
# to display_tries times. Nothing makes the starts take turns: a lock of ours at a fixed name in a
# folder every user can write is one that anyone could hold, or put a FIFO in place of.
display_tries=5
start_display() {
  local dir=$1 try fd xvfb deadline part
  for ((try = 1; try <= display_tries; try++)); do
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp </dev/null >>"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    # One that has ended already leaves no pid file; the wait below finds it ended.
    write_pid_file "$dir/xvfb.pid" "$xvfb" || true
    display_number=
    deadline=$((SECONDS + 20))
    # Until it says its display, or ends (as bash's own table of its jobs tells: its number alone
    # may name another process once it is reaped), or 20 s have passed. A read that times out keeps
    # what came of the line so far: the number can come in two writes.
    until read -r -t 0.1 part <&"$fd"; do
      display_number+=$part
      [[ " $(jobs -rp | tr '\n' ' ') " == *" $xvfb "* ]] || break
      [ "$SECONDS" -lt "$deadline" ] || break
    done
    display_number+=$part
    exec {fd}<&-
    [[ $display_number =~ ^[0-9]+$ ]] && return 0
    # One that still runs without a display is hung: no try after it.
    signal_named_by "$dir/xvfb.pid" KILL
    rm -f "$dir/xvfb.pid"
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
  return 1
}

start() {
  local dir=$1 arch=$2 keeper=$3 loader display why
  loader=$(loader_for "$arch")
  at_signal bash "$here/session.sh" stopping "$dir"
  mkdir -p "$dir"
  export WINEPREFIX=$dir/wineprefix-$arch WINEARCH=$arch WINELOADER=$loader
  # One server for either loader: the 64-bit one where it is installed, as Debian's wrapper does.
  WINESERVER=${MORVEL_WINESERVER:-/usr/lib/wine/wineserver64}
  [ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver32
  export WINESERVER
  # Before anything of Wine runs: a stop after a start that fails at any step still finds the
  # server to end.
  printf 'export WINEPREFIX=%q WINESERVER=%q\n' "$WINEPREFIX" "$WINESERVER" >"$dir/server.env"
  if ! display=$(display_still_held "$dir"); then
    # The session's Xvfb that no longer holds its display is ended. A pid file naming any other
    # process (left by a run that was killed, its number since handed on) leaves that one alone.
    signal_named_by "$dir/xvfb.pid"
    rm -f "$dir/xvfb.pid" "$dir/xvfb.display" "$dir/xvfb.log"
    start_display "$dir" ||
      fail "the virtual display (Xvfb) did not start ($display_tries tries): see $dir/xvfb.log"
    display=":$display_number"
    echo "$display" >"$dir/xvfb.display"
  fi
  export DISPLAY=$display
  # The prefix's set-up waits for its server to end: nothing may start a persistent one meanwhile.
  local wine=(env MORVEL_SERVER_ENSURED=1 "$here/run-in-wine.sh")
  if [ ! -f "$WINEPREFIX/.morvel-ready" ]; then
    if ! make_prefix "$dir"; then
      "$WINESERVER" -k 2>/dev/null || true
      echo "session: the $arch prefix was left half made; making it once more" >&2
      make_prefix "$dir" ||
        fail "the $arch Wine prefix could not be made (wineboot.exe -i, twice): see $dir/wineboot.log"
    fi
    touch "$WINEPREFIX/.morvel-ready"
  fi
  # \\morvelhost\share: a network share's path, for the tests of captures by UNC path.
  mkdir -p "$dir/share" "$WINEPREFIX/dosdevices/unc/morvelhost"
  ln -sfn "$dir/share" "$WINEPREFIX/dosdevices/unc/morvelhost/share"
  # Keeps the server, and with it the clipboard, alive between test programs. A server still up
  # (the prefix's set-up, an earlier run's) would stay as it was, quitting once its programs end:
  # this one must be started persistent.
  stop_keeper "$dir"
  "$WINESERVER" -k 2>/dev/null || true
  bounded "$WINESERVER" -w 2>/dev/null || true
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || fail "the wineserver could not be started"
  # Wine's own background processes (services, the desktop) start with the first program and
  # would inherit its output, keeping a test runner waiting for it to close: start them here.
  "${wine[@]}" explorer.exe /desktop=Default,1280x1024 </dev/null >/dev/null 2>&1 &
  bounded "${wine[@]}" wineboot.exe </dev/null >/dev/null 2>&1 || true
  # The desktop, and the clipboard with it, outlive each program only while one stays on it.
  export MORVEL_DESKTOP_KEEPER=$keeper MORVEL_SESSION_DIR=$dir
  why=$("$here/keep-desktop.sh" 2>&1) || fail "$why"
  printf 'export DISPLAY=%q WINEPREFIX=%q WINEARCH=%q WINELOADER=%q WINESERVER=%q %s=%q %s=%q\n' \
    "$DISPLAY" "$WINEPREFIX" "$WINEARCH" "$WINELOADER" "$WINESERVER" \
    MORVEL_DESKTOP_KEEPER "$keeper" MORVEL_SESSION_DIR "$dir"
}

stop_keeper() {
  signal_named_by "$1/keeper.pid"
  rm -f "$1/keeper.pid"
}

# Ends the session, so that nothing of it runs once this returns: its keeper, its server with every
# Wine program of the prefix (each waited for, at most 10 s), and its display (killed if it has not
# ended within 10 s). Run as the supervisor's clean-up, where a Ctrl-C cannot cut it short.
stop() {
  local dir=$1
  stop_keeper "$dir"
  if [ -f "$dir/server.env" ]; then
    (source "$dir/server.env" && "$WINESERVER" -k 2>/dev/null
     timeout -k 1 10 "$WINESERVER" -w 2>/dev/null) || true
  fi
  rm -f "$dir/server.env"
  signal_named_by "$dir/xvfb.pid"
  [ "$(process_named_by_once_ended "$dir/xvfb.pid")" != running ] || signal_named_by "$dir/xvfb.pid" KILL
  rm -f "$dir/xvfb.pid" "$dir/xvfb.display"
}

case $1 in
  check) check "$2" ;;
  pick) pick ;;
  start) start "$(realpath -m "$2")" "$3" "$(realpath -m "$4")" ;;
  stop) at_end bash "$here/session.sh" stopping "$(realpath -m "$2")" ;;
  stopping) stop "$2" ;;
esac
