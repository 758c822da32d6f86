# fish completion for velloram; language and theme names come from the tool itself.

function __velloram_languages
    velloram -L 2>/dev/null | awk -F '\t' '{ print $1 "\t" $2; n = split($4, other, ";"); for (i = 1; i <= n; i++) print other[i] "\t" $1 }'
end

function __velloram_themes
    velloram --list-themes 2>/dev/null | awk -F '\t' '{ print $1 "\t" $2 }'
end

complete -c velloram -s l -l language -x -a '(__velloram_languages)' -d 'Use the language NAME'
complete -c velloram -s s -l syntax -x -a '(__velloram_languages)' -d 'Use the language NAME'
complete -c velloram -s L -l list-languages -d 'List the languages'
complete -c velloram -l list-syntaxes -d 'List the languages'
complete -c velloram -l all -d 'With -L, include hidden definitions'
complete -c velloram -s t -l theme -x -a '(__velloram_themes)' -d 'Use the theme NAME'
complete -c velloram -l list-themes -d 'List the themes'
complete -c velloram -s f -l format -x -a 'ansi ansi256 html' -d 'Output format'
complete -c velloram -s o -l output -r -F -d 'Write to FILE'
complete -c velloram -l color -x -a 'auto always never' -d 'Colour ANSI output'
complete -c velloram -l paging -x -a 'auto always never' -d 'Page the output'
complete -c velloram -s n -l number -d 'Number the lines'
complete -c velloram -s p -l plain -d 'No line numbers, header or paging'
complete -c velloram -l header -d 'A header line before each file'
complete -c velloram -l binary -x -a 'skip show' -d 'Files with NUL bytes'
complete -c velloram -l background -d "Paint the theme's background"
complete -c velloram -l trace -x -a 'format region context depth' -d 'Trace the highlighting'
complete -c velloram -l title -x -d 'Title of the HTML page'
complete -c velloram -l fragment -d 'HTML: only the pre block'
complete -c velloram -l css-classes -d 'HTML: class names instead of inline styles'
complete -c velloram -l print-css -x -a '(__velloram_themes)' -d 'Write the stylesheet of THEME'
complete -c velloram -l syntax-path -x -a '(__fish_complete_directories)' -d 'Also read definitions and themes from DIR'
complete -c velloram -s j -l jobs -x -d 'Highlight on N threads'
complete -c velloram -l update-definitions -d 'Download newer definitions'
complete -c velloram -l config-file -d 'Print the path of the configuration file'
complete -c velloram -s h -l help -d 'Show the options'
complete -c velloram -l help-all -d "Show the options, with Qt's own"
complete -c velloram -s v -l version -d 'Show the version'
