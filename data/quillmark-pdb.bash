# Bash completion for quillmark-pdb (needing nothing from the bash-completion package): commands,
# options, the values of --delimiter and --paper, the changes of alter, the types of NAME:TYPE, and files of the kind
# each argument takes.

# A glob that matches the extension $1 in any letter case ("pdb" gives "[pP][dD][bB]").
_quillmark_pdb_nocase() {
    local ext=$1 pattern="" c i
    for ((i = 0; i < ${#ext}; i++)); do
        c=${ext:i:1}
        pattern+="[${c,}${c^}]"
    done
    printf '%s' "$pattern"
}

# Adds what compgen gives for its arguments to COMPREPLY, one entry a line, nothing globbed.
_quillmark_pdb_add() {
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen "$@")
}

# Folders, and files whose extension is one of $2...; $1 is the word being completed.
_quillmark_pdb_files() {
    local cur=$1 ext
    shift
    _quillmark_pdb_add -d -- "$cur"
    for ext in "$@"; do
        _quillmark_pdb_add -f -X "!*.$(_quillmark_pdb_nocase "$ext")" -- "$cur"
    done
    compopt -o filenames 2>/dev/null
}

# NAME:TYPE: once the colon is typed, the type names.
_quillmark_pdb_types() {
    local cur=$1 types="String Date Byte Boolean Int Long Single Double"
    [[ $cur == *:* ]] || return
    local head=${cur%:*} t
    for t in $types; do
        [[ $head:$t == "$cur"* ]] && COMPREPLY+=("$head:$t")
    done
}

_quillmark_pdb() {
    # Words as the user typed them, up to the cursor: bash itself would cut NAME:TYPE and
    # --option=value at the colon and the equals sign.
    local line=${COMP_LINE:0:COMP_POINT} cur prev command="" change="" position=0 word i
    local -a words
    read -ra words <<<"$line"
    if [[ $line == *[[:space:]] || ${#words[@]} -eq 0 ]]; then
        cur=""
    else
        cur=${words[-1]}
        unset 'words[-1]'
    fi
    prev=""
    ((${#words[@]} > 0)) && prev=${words[-1]}
    COMPREPLY=()

    # The command, and how many plain arguments stand before the word being completed.
    for ((i = 1; i < ${#words[@]}; i++)); do
        word=${words[i]}
        case $word in
            --) ;;
            --schema | --delimiter | --paper | --at) ((i++)) ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=$word
                else
                    ((position == 1)) && change=$word
                    ((position++))
                fi
                ;;
        esac
    done

    case $prev in
        --delimiter)
            _quillmark_pdb_add -W "tab comma" -- "$cur"
            return
            ;;
        --paper)
            _quillmark_pdb_add -W "letter a4" -- "$cur"
            return
            ;;
        --schema)
            _quillmark_pdb_types "$cur"
            ;;
    esac
    if [[ $prev != --schema ]]; then
        case $cur in
            --delimiter=*) _quillmark_pdb_add -W "--delimiter=tab --delimiter=comma" -- "$cur" ;;
            --paper=*) _quillmark_pdb_add -W "--paper=letter --paper=a4" -- "$cur" ;;
            --schema=*)
                _quillmark_pdb_types "${cur#--schema=}"
                COMPREPLY=("${COMPREPLY[@]/#/--schema=}")
                ;;
            -*)
                local options="--help"
                case $command in
                    "") options="--help --version" ;;
                    create) options="--force --help" ;;
                    alter) options="--at --default-on-error --help" ;;
                    import) options="--schema --delimiter --force --help" ;;
                    info) options="--json --help" ;;
                    check) options="--help" ;;
                    export) options="--delimiter --force --help" ;;
                    print) options="--paper --landscape --pages --fit --force --help" ;;
                esac
                _quillmark_pdb_add -W "$options" -- "$cur"
                ;;
            *)
                case $command in
                    "" | help) [[ $command == help && $position -gt 0 ]] ||
                        _quillmark_pdb_add -W "create import alter info check export print help" -- "$cur" ;;
                    create) if ((position == 0)); then _quillmark_pdb_files "$cur" pdb; else _quillmark_pdb_types "$cur"; fi ;;
                    import) if ((position == 0)); then _quillmark_pdb_files "$cur" csv txt tsv tab; elif ((position == 1)); then _quillmark_pdb_files "$cur" pdb; fi ;;
                    alter)
                        if ((position == 0)); then
                            _quillmark_pdb_files "$cur" pdb
                        elif ((position == 1)); then
                            _quillmark_pdb_add -W "add rename drop move retype" -- "$cur"
                        elif ((position == 2)) && [[ $change == add || $change == retype ]]; then
                            _quillmark_pdb_types "$cur"
                        fi
                        ;;
                    info) ((position == 0)) && _quillmark_pdb_files "$cur" pdb ;;
                    check) _quillmark_pdb_files "$cur" pdb ;;
                    export) if ((position == 0)); then _quillmark_pdb_files "$cur" pdb; elif ((position == 1)); then _quillmark_pdb_files "$cur" csv txt; fi ;;
                    print) if ((position == 0)); then _quillmark_pdb_files "$cur" pdb; elif ((position == 1)); then _quillmark_pdb_files "$cur" pdf; fi ;;
                esac
                ;;
        esac
    fi

    # Bash replaces only the part after the last colon or equals sign of a word.
    local cut=${cur%"${cur##*[:=]}"}
    if [[ -n $cut && $COMP_WORDBREAKS == *[:=]* ]]; then
        COMPREPLY=("${COMPREPLY[@]#"$cut"}")
    fi
    return 0
}

complete -F _quillmark_pdb quillmark-pdb
