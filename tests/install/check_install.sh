#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the installed tree with the desktop's own
# tools: files, desktop entry, metainfo, manual pages, completion, programs and the file type.
set -uo pipefail

while (($# > 1)); do
    case $1 in
        --cmake) cmake=$2 ;;
        --build) build=$2 ;;
        --source) source=$2 ;;
        --app-id) app_id=$2 ;;
        --version) version=$2 ;;
        --qt-mime) qt_mime=$2 ;;
        *) echo "check_install.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
: "${cmake:?--cmake}" "${build:?--build}" "${source:?--source}" "${app_id:?--app-id}" "${version:?--version}" "${qt_mime:?--qt-mime}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
share=$root/usr/share
bin=$root/usr/bin
type=application/x-quillmark-table
passed=0
failed=0

pass() { passed=$((passed + 1)); echo "PASS: $1"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1"; }
# check WHAT COMMAND...: passes when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
# same WHAT ACTUAL EXPECTED
same() {
    if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1: got [$2], expected [$3]"; fi
}
# has WHAT TEXT LINE...: every LINE is one of TEXT's lines.
has() {
    local what=$1 text=$2 line missing=()
    shift 2
    for line in "$@"; do
        grep -qxF -- "$line" <<<"$text" || missing+=("$line")
    done
    if ((${#missing[@]} == 0)); then pass "$what"; else fail "$what: missing ${missing[*]}"; fi
}
# lacks WHAT TEXT LINE...: no LINE is one of TEXT's lines.
lacks() {
    local what=$1 text=$2 line found=()
    shift 2
    for line in "$@"; do
        grep -qxF -- "$line" <<<"$text" && found+=("$line")
    done
    if ((${#found[@]} == 0)); then pass "$what"; else fail "$what: has ${found[*]}"; fi
}
# The commands quillmark-pdb --help lists, and the options a command's --help names.
tool_commands() { "$bin/quillmark-pdb" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p'; }
tool_options() { "$bin/quillmark-pdb" "$1" --help | grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u; }

install_tree() {
    if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
        cat "$work/install.log"
        fail "cmake --install into DESTDIR"
        exit 1
    fi
    pass "cmake --install into DESTDIR"
    local files expected
    files=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
    expected=$(sort <<EOF
usr/bin/quillmark
usr/bin/quillmark-pdb
usr/libexec/quillmark/quillmark-pdb-print
usr/libexec/quillmark/quillmark-pdb-tool
usr/share/applications/$app_id.desktop
usr/share/bash-completion/completions/quillmark-pdb
usr/share/doc/quillmark/changelog.gz
usr/share/doc/quillmark/copyright
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/quillmark-pdb.1.gz
usr/share/man/man1/quillmark.1.gz
usr/share/metainfo/$app_id.metainfo.xml
usr/share/mime/packages/quillmark.xml
usr/share/quillmark/Search.avi
EOF
    )
    same "the installed files, and nothing else" "$files" "$expected"
    same "modes of the programs" \
        "$(stat -c %a "$bin/quillmark" "$bin/quillmark-pdb" "$root"/usr/libexec/quillmark/quillmark-pdb-{print,tool} | sort -u)" 755
    same "modes of the data files" "$(find "$share" -type f -exec stat -c %a {} + | sort -u)" 644
    check "the theme icon is the program's own picture" \
        cmp -s "$share/icons/hicolor/scalable/apps/$app_id.svg" "$source/src/platform/resources/Quillmark.svg"
    check "the clip is the one the build wrote" cmp -s "$share/quillmark/Search.avi" "$build/Search.avi"
}

programs() {
    local p
    for p in "$bin/quillmark" "$bin/quillmark-pdb" "$root"/usr/libexec/quillmark/quillmark-pdb-{print,tool}; do
        check "${p##*/} finds every library it links" bash -c "! ldd '$p' | grep -q 'not found'"
    done
    same "installed quillmark-pdb --version" "$("$bin/quillmark-pdb" --version)" "quillmark-pdb $version"
    local info
    info=$("$bin/quillmark-pdb" info "$source/samples/customers.pdb")
    check "installed quillmark-pdb info on a sample" grep -qE '^Name: +customers$' <<<"$info"
    # The installed starter finds the tool program, and print's program of its own, from its folder.
    check "installed quillmark-pdb print makes a PDF file" bash -c \
        "'$bin/quillmark-pdb' print '$source/samples/customers.pdb' '$work/customers.pdf' && head -c 5 '$work/customers.pdf' | grep -qx '%PDF-'"
}

desktop_entry() {
    local entry=$share/applications/$app_id.desktop out
    out=$(desktop-file-validate "$entry" 2>&1)
    check "desktop-file-validate${out:+: $out}" test -z "$out"
    has "the desktop entry opens a file with the installed program and names its type and icon" \
        "$(cat "$entry")" "Exec=quillmark %f" "TryExec=quillmark" "Icon=$app_id" "MimeType=$type;"
}

metainfo() {
    local file=$share/metainfo/$app_id.metainfo.xml out status
    out=$(appstreamcli validate --no-net "$file" 2>&1)
    status=$?
    same "appstreamcli validate --no-net${out:+: $out}" "$status" 0
    has "the metainfo names the desktop entry, the programs and the file type" "$(sed 's/^ *//' "$file")" \
        "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
        "<binary>quillmark</binary>" "<binary>quillmark-pdb</binary>" "<mediatype>$type</mediatype>"
    has "the metainfo and the package's copyright file name the MIT licence" \
        "$(sed 's/^ *//' "$file"; cat "$share/doc/quillmark/copyright")" \
        "<project_license>MIT</project_license>" "License: Expat"
    same "the newest release in the metainfo is this version" \
        "$(grep -o '<release version="[^"]*"' "$file" | head -1)" "<release version=\"$version\""
    same "the newest entry of the package's changelog is this version" \
        "$(gzip -dc "$share/doc/quillmark/changelog.gz" | head -1)" "quillmark ($version) unstable; urgency=medium"
    local image name width height
    while read -r image; do
        name=$source/data/screenshots/${image##*/}
        width=$(grep -F "$image" "$file" | grep -o 'width="[0-9]*"' | tr -dc 0-9)
        height=$(grep -F "$image" "$file" | grep -o 'height="[0-9]*"' | tr -dc 0-9)
        # A PNG's width and height are the big-endian words at bytes 16 and 20.
        same "screenshot ${image##*/} is in data/screenshots with the size the metainfo gives" \
            "$(od -An -tu1 -j16 -N8 "$name" 2>/dev/null | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')" \
            "$width $height"
    done < <(grep -o '>[^<]*\.png<' "$file" | tr -d '<>')
}

manual_pages() {
    local page text warnings
    for page in quillmark quillmark-pdb; do
        text=$(gzip -dc "$share/man/man1/$page.1.gz")
        warnings=$(groff -man -ww -z -Tutf8 <<<"$text" 2>&1)
        check "manual page $page(1) is troff without warnings${warnings:+: $warnings}" test -z "$warnings"
        same "manual page $page(1): title, version and the release's date" "$(head -1 <<<"$text")" \
            ".TH \"${page^^}\" \"1\" \"$(grep -o 'date="[^"]*"' "$share/metainfo/$app_id.metainfo.xml" | head -1 | cut -d'"' -f2)\" \"Quillmark $version\" \"User Commands\""
    done
    text=$(gzip -dc "$share/man/man1/quillmark-pdb.1.gz")
    local command option
    for command in $(tool_commands); do
        has "quillmark-pdb(1) describes the command $command" "$text" ".SS \"$command\""
        for option in $(tool_options "$command"); do
            check "quillmark-pdb(1) describes $command $option" grep -qF -- "${option//-/\\-}" <<<"$text"
        done
    done
}

# complete LINE: what the installed completion offers at the end of LINE, one per line, sorted;
# run in $work/files.
complete_line() {
    (cd "$work/files" && bash -c '
        source "$1"
        registered=$(complete -p quillmark-pdb) || exit 1
        function=${registered#*-F }
        function=${function%% *}
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "$function"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/quillmark-pdb" "$1") | sort
}

completion() {
    mkdir -p "$work/files/folder"
    touch "$work/files/a.pdb" "$work/files/B.PDB" "$work/files/c.csv" "$work/files/d.txt" "$work/files/e.bin"
    check "the completion is valid bash" bash -n "$share/bash-completion/completions/quillmark-pdb"
    same "completion of the command" "$(complete_line 'quillmark-pdb ')" "$( (tool_commands; echo help) | sort)"
    local command options
    for command in $(tool_commands); do
        mapfile -t options < <(tool_options "$command")
        has "completion of $command's options" "$(complete_line "quillmark-pdb $command --")" "${options[@]}"
    done
    same "completion of a database to inspect" "$(complete_line 'quillmark-pdb info ')" $'B.PDB\na.pdb\nfolder'
    same "completion of the text to import" "$(complete_line 'quillmark-pdb import ')" $'c.csv\nd.txt\nfolder'
    same "completion of the database to import into" "$(complete_line 'quillmark-pdb import c.csv ')" $'B.PDB\na.pdb\nfolder'
    same "completion of the delimiter" "$(complete_line 'quillmark-pdb export a.pdb x.txt --delimiter ')" $'comma\ntab'
    same "completion of a field type" "$(complete_line 'quillmark-pdb create n.pdb Name:S')" $'Single\nString'
    same "completion of a change to the fields" "$(complete_line 'quillmark-pdb alter a.pdb ')" $'add\ndrop\nmove\nrename\nretype'
    same "completion of a new field's type" "$(complete_line 'quillmark-pdb alter a.pdb add Email:S')" $'Single\nString'
}

# The files the type is tried on: ours, ours without its extension, and three .pdb files of
# other kinds (an AportisDoc book, a Palm database of another application, a text file).
mime_files() {
    local sample=$source/samples/customers.pdb dir=$work/mime
    mkdir -p "$dir" "$work/home/.config" "$work/xdg-config" "$work/home/.local/share"
    cp "$sample" "$dir/ours.pdb"
    cp "$sample" "$dir/ours-by-content"
    { head -c 60 "$sample"; printf 'TEXtREAd'; tail -c +69 "$sample"; } >"$dir/book.pdb"
    { head -c 60 "$sample"; printf 'DATAabcd'; tail -c +69 "$sample"; } >"$dir/other-palm.pdb"
    printf 'HEADER    PROTEIN\nATOM      1  N   MET A   1      11.104   6.134  -6.504\n' >"$dir/protein.pdb"
}

# query KIND ARGUMENT...: xdg-mime with only the installed tree and the system's own database.
query() {
    local desktop=$1
    shift
    env -u XDG_CURRENT_DESKTOP ${desktop:+XDG_CURRENT_DESKTOP=$desktop} HOME="$work/home" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$share:/usr/share" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/xdg-config" xdg-mime query "$@" 2>/dev/null
}

file_type() {
    mime_files
    local dir=$work/mime desktop label f
    check "before the type is registered, a sample is not ours" test "$(query "" filetype "$dir/ours.pdb")" != "$type"
    check "update-mime-database on the installed tree" update-mime-database "$share/mime"
    has "the type is a kind of Palm database" "$(cat "$share/mime/subclasses")" "$type application/vnd.palm"
    for desktop in "" GNOME; do
        label=${desktop:-generic}
        for f in ours.pdb ours-by-content; do
            same "xdg-mime ($label): $f" "$(query "$desktop" filetype "$dir/$f")" "$type"
        done
        for f in book.pdb other-palm.pdb protein.pdb; do
            check "xdg-mime ($label): $f is not ours" test "$(query "$desktop" filetype "$dir/$f")" != "$type"
        done
    done
    # Qt, on one database holding the system's types and ours, as a package installed in
    # /usr/share leaves it.
    mkdir -p "$work/merged/mime/packages"
    cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/quillmark.xml" "$work/merged/mime/packages/"
    update-mime-database "$work/merged/mime"
    same "Qt's MIME database: ours, ours by content, and the other kinds" \
        "$(XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$work/merged" "$qt_mime" "$dir/ours.pdb" \
            "$dir/ours-by-content" "$dir/book.pdb" "$dir/other-palm.pdb" "$dir/protein.pdb" | sed "s|^$type$|ours|;t;s/.*/other/")" \
        $'ours\nours\nother\nother\nother'
    check "update-desktop-database on the installed tree" update-desktop-database "$share/applications"
    same "xdg-mime: the desktop entry is the type's default handler" "$(query "" default "$type")" "$app_id.desktop"
}

install_tree
programs
desktop_entry
metainfo
manual_pages
completion
file_type
echo "$passed passed, $failed failed"
((failed == 0))
