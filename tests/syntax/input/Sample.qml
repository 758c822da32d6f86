// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls 2.15 as Controls
import QtQuick.Layouts 1.15
import "logic.js" as Logic

/* The main window of the inventory viewer.
   TODO: split the toolbar into its own file. */
Controls.ApplicationWindow {
    id: root

    enum Mode {
        Browse,
        Edit = 4
    }

    required property var model
    property int mode: Sample.Mode.Browse
    readonly property real ratio: width / Math.max(height, 1)
    property color accent: "#2a7ae2"
    property alias title: header.text
    property list<string> tags: ["new", 'sale']
    property var grid: [
        [1, 2],
        [3, 4]
    ]
    default property Item content

    signal itemPicked(int index, string sku)
    signal cleared

    width: 640; height: 480
    visible: true
    title: qsTr("Inventory (%1 items)").arg(model.count)

    component Badge: Rectangle {
        property alias label: badgeText.text
        radius: height / 2
        color: Qt.lighter(root.accent, 1.4)
        Text { id: badgeText; anchors.centerIn: parent }
    }

    function formatPrice(cents: int): string {
        if (cents < 0) {
            return "-" + formatPrice(-cents);
        }
        const euros = Math.floor(cents / 100);
        return `${euros}.${String(cents % 100).padStart(2, '0')} €`;
    }

    header: Controls.ToolBar {
        RowLayout {
            anchors.fill: parent
            Controls.Label {
                id: header
                Layout.fillWidth: true
                font.pixelSize: 18
                elide: Text.ElideRight
            }
            Badge { label: root.model.count }
        }
    }

    ListView {
        id: list
        anchors { fill: parent; margins: 8 }
        clip: true
        model: root.model
        spacing: 4
        delegate: Rectangle {
            required property string sku
            required property int price
            required property int index
            width: ListView.view.width
            height: 32
            color: index % 2 === 0 ? "white" : "#f4f4f4"
            Text {
                text: `${sku}: ${root.formatPrice(price)}`
                anchors.verticalCenter: parent.verticalCenter
            }
            MouseArea {
                anchors.fill: parent
                onClicked: (mouse) => {
                    if (mouse.button === Qt.LeftButton) {
                        root.itemPicked(index, sku);
                    }
                }
            }
        }

        Behavior on contentY {
            NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
        }
    }

    states: [
        State {
            name: "editing"
            when: root.mode === Sample.Mode.Edit
            PropertyChanges { list.opacity: 0.5 }
        }
    ]

    Connections {
        target: root
        function onItemPicked(index, sku) {
            console.log("picked", index, sku);
        }
    }

    Component.onCompleted: {
        const filter = /^[A-Z]{3}-\d+$/;
        for (let i = 0; i < model.count; ++i) {
            if (!filter.test(model.get(i).sku)) console.warn(`odd SKU at ${i}`);
        }
        Logic.init(root, 0x10, 1e3);
    }
}
