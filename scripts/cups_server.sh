#!/usr/bin/env bash
# A private CUPS print server for the tests. Sourced, not run:
#   . scripts/cups_server.sh
#   cups_server_start       # exports QUENDRAL_TEST_CUPS, stops the server again on exit
# The server lives in a temporary folder and listens only on a socket of its own there, so it
# never meets the system's spooler or another engineer's. Its
# queues are made by the tests themselves (lpadmin), with file: devices; QUENDRAL_TEST_CUPS is
# the server's folder: its socket cups.sock, the printer descriptions in ppd/, the files the
# queues write in out/, the logs in log/. Only the printing tests use it (they point CUPS_SERVER
# at the socket themselves), so that no other test sees its queues come and go.

cups_server_stop() {
    if [ -n "${QUENDRAL_CUPS_ROOT:-}" ] && [ -d "$QUENDRAL_CUPS_ROOT" ]; then
        if [ -f "$QUENDRAL_CUPS_ROOT/cupsd.pid" ]; then
            kill "$(cat "$QUENDRAL_CUPS_ROOT/cupsd.pid")" 2>/dev/null || true
            local i
            for i in $(seq 50); do
                kill -0 "$(cat "$QUENDRAL_CUPS_ROOT/cupsd.pid")" 2>/dev/null || break
                sleep 0.1
            done
        fi
        rm -rf "$QUENDRAL_CUPS_ROOT"
    fi
    QUENDRAL_CUPS_ROOT=""
}

# Writes the configuration of a private server into a folder: cupsd.conf, cups-files.conf and
# the printer descriptions the tests use. Argument: the folder.
cups_server_configure() {
    local root="$1"
    mkdir -p "$root"/{spool,cache,state,tmp,log,ppd,out}
    local user group
    if [ "$(id -u)" -eq 0 ]; then
        user=lp
        group=lp
        chown lp:lp "$root/spool" "$root/tmp" "$root/out"
        chmod 1777 "$root/out"
    else
        user="$(id -un)"
        group="$(id -gn)"
    fi
    chmod 755 "$root"
    cat >"$root/cups-files.conf" <<EOF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
User $user
Group $group
SystemGroup root $(id -gn)
FileDevice Yes
Sandboxing relaxed
EOF
    cat >"$root/cupsd.conf" <<EOF
LogLevel warn
Listen $root/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
MaxJobs 0
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
    # The printer descriptions: the generic PDF printer of cups-filters (its margins are 6.35 mm
    # at the sides and 12.7 mm at top and bottom), the same printer without margins, and one
    # with uneven margins (left, bottom, right, top in points, for every paper size).
    local generic=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
    cp "$generic" "$root/ppd/generic-pdf.ppd"
    cups_ppd_with_margins "$generic" "borderless" 0 0 0 0 >"$root/ppd/borderless.ppd"
    cups_ppd_with_margins "$generic" "uneven margins" 12 20 15 9 >"$root/ppd/uneven.ppd"
}

# A copy of a printer description whose printable area leaves the given margins on every paper
# size. Arguments: description, name suffix, left, bottom, right, top (points).
cups_ppd_with_margins() {
    awk -F'"' -v name="$2" -v l="$3" -v b="$4" -v r="$5" -v t="$6" '
        FNR == NR {
            if ($0 ~ /^\*PaperDimension /) { split($1, k, /[ \/:]/); dim[k[2]] = $2 }
            next
        }
        /^\*ImageableArea / {
            split($1, k, /[ \/:]/)
            split(dim[k[2]], wh, " ")
            sub(/"[^"]*"/, "\"" l " " b " " (wh[1] - r) " " (wh[2] - t) "\"")
        }
        /^\*NickName:/ { $0 = "*NickName: \"Generic PDF Printer, " name "\"" }
        { print }
    ' "$1" "$1"
}

cups_server_start() {
    if [ ! -x /usr/sbin/cupsd ]; then
        echo "Сервер печати CUPS (cupsd) не установлен" >&2
        return 1
    fi
    QUENDRAL_CUPS_ROOT="$(mktemp -d /tmp/quendral-cups.XXXXXX)"
    local previous
    previous="$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")"
    # shellcheck disable=SC2064
    trap "cups_server_stop; ${previous}" EXIT

    cups_server_configure "$QUENDRAL_CUPS_ROOT"
    /usr/sbin/cupsd -f -c "$QUENDRAL_CUPS_ROOT/cupsd.conf" -s "$QUENDRAL_CUPS_ROOT/cups-files.conf" \
        >"$QUENDRAL_CUPS_ROOT/log/cupsd.out" 2>&1 &
    echo $! >"$QUENDRAL_CUPS_ROOT/cupsd.pid"
    local i
    for i in $(seq 100); do
        if CUPS_SERVER="$QUENDRAL_CUPS_ROOT/cups.sock" lpstat -r >/dev/null 2>&1; then
            export QUENDRAL_TEST_CUPS="$QUENDRAL_CUPS_ROOT"
            echo "Сервер печати CUPS: $QUENDRAL_CUPS_ROOT/cups.sock" >&2
            return 0
        fi
        sleep 0.1
    done
    cat "$QUENDRAL_CUPS_ROOT/log/cupsd.out" "$QUENDRAL_CUPS_ROOT/log/error_log" >&2 2>/dev/null
    echo "Не удалось запустить сервер печати CUPS" >&2
    return 1
}
