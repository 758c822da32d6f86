# bash completion for velloram; language and theme names come from the tool itself.

_velloram_names()
{
    # One name a line: languages with their other names, or themes.
    if [[ $1 == languages ]]; then
        velloram -L 2>/dev/null | awk -F '\t' '{ print $1; n = split($4, other, ";"); for (i = 1; i <= n; i++) print other[i] }'
    else
        velloram --list-themes 2>/dev/null | cut -f1
    fi
}

_velloram()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    local names=
    case $prev in
        -l|--language|-s|--syntax) names=languages ;;
        -t|--theme|--print-css) names=themes ;;
        -f|--format) COMPREPLY=($(compgen -W 'ansi ansi256 html' -- "$cur")); return ;;
        --color|--paging) COMPREPLY=($(compgen -W 'auto always never' -- "$cur")); return ;;
        --binary) COMPREPLY=($(compgen -W 'skip show' -- "$cur")); return ;;
        --trace) COMPREPLY=($(compgen -W 'format region context depth' -- "$cur")); return ;;
        -o|--output|--syntax-path) COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames; return ;;
        -j|--jobs|--title) return ;;
    esac
    if [[ -n $names ]]; then
        # Names may hold spaces: match them whole, one a line, and quote them.
        local IFS=$'\n' name typed=${cur//\\/}
        typed=${typed#[\"\']}
        COMPREPLY=()
        while IFS= read -r name; do
            [[ $name == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
        done < <(_velloram_names "$names")
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-l --language -s --syntax -L --list-languages --list-syntaxes --all
            -t --theme --list-themes -f --format -o --output --color --paging -n --number -p --plain
            --header --binary --background --trace --title --fragment --css-classes --print-css
            --syntax-path -j --jobs --update-definitions --config-file -h --help --help-all -v --version' -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
    compopt -o filenames
}

complete -F _velloram velloram
