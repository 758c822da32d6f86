import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velloqml 1.0

ApplicationWindow {
    id: window
    width: 900
    height: 700
    visible: true
    title: fileName ? fileName + " - Velloram" : "Velloram"

    // Names to pick from; the highlighter looks them up in the shared repository.
    readonly property var definitionNames: {
        var names = ["None"];
        for (var i = 0; i < Repository.definitions.length; ++i)
            names.push(Repository.definitions[i].name);
        return names;
    }
    readonly property var themeNames: {
        var names = [];
        for (var i = 0; i < Repository.themes.length; ++i)
            names.push(Repository.themes[i].name);
        // As people read them: "ayu Dark" next to "Atom One Dark", not last.
        names.sort(function (a, b) { return a.toLowerCase().localeCompare(b.toLowerCase()); });
        return names;
    }
    // The editor colours of the theme in use; the highlighter colours only the text.
    property var colours: themeColours.colours(highlighter.theme.name)

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            Label { text: "Definition"; leftPadding: 8 }
            ComboBox {
                id: definitionBox
                Layout.fillWidth: true
                model: window.definitionNames
                onActivated: highlighter.definition = currentText
            }
            Label { text: "Theme" }
            ComboBox {
                id: themeBox
                Layout.fillWidth: true
                model: window.themeNames
                onActivated: highlighter.theme = currentText
            }
        }
    }

    background: Rectangle { color: window.colours.background }

    ScrollView {
        id: view
        anchors.fill: parent
        clip: true

        Row {
            // Line numbers in the theme's gutter colours, one per line of the text.
            Rectangle {
                width: numbers.width
                height: Math.max(edit.height, view.height)
                color: window.colours.gutter
                Text {
                    id: numbers
                    topPadding: edit.topPadding
                    leftPadding: 8
                    rightPadding: 8
                    font: edit.font
                    color: window.colours.lineNumbers
                    horizontalAlignment: Text.AlignRight
                    text: {
                        var lines = [];
                        for (var i = 1; i <= edit.lineCount; ++i)
                            lines.push(i);
                        return lines.join("\n");
                    }
                }
                Rectangle {
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: window.colours.separator
                }
            }
            TextEdit {
                id: edit
                text: fileText
                font.family: "monospace"
                selectByMouse: true
                padding: 6
                color: window.colours.text
                selectionColor: window.colours.selection
                selectedTextColor: window.colours.text
            }
        }
    }

    SyntaxHighlighter {
        id: highlighter
        textEdit: edit
    }

    Component.onCompleted: {
        var definition = Repository.definitionForFileName(fileName);
        highlighter.definition = definition;
        definitionBox.currentIndex = Math.max(0, definitionNames.indexOf(definition.name));
        // The default theme that suits the window's palette, light or dark.
        highlighter.theme = palette.base.hslLightness < 0.5 ? 1 : 0;
        themeBox.currentIndex = themeNames.indexOf(highlighter.theme.name);
    }
}
