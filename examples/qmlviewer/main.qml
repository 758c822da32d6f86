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
        return names;
    }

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

    ScrollView {
        anchors.fill: parent
        TextEdit {
            id: edit
            text: fileText
            font.family: "monospace"
            selectByMouse: true
            padding: 6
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
