// SPDX-License-Identifier: MIT
// Scoreboard for the arcade game.  TODO: keep the top ten in a SharedObject.
#include "config.as"
import mx.utils.Delegate;

/**
 * Keeps and shows the scores of one round.
 * @author Velloram contributors
 */
class game.Scoreboard extends MovieClip implements IResettable
{
    private static var MAX_SCORES:Number = 10;
    private var scores:Array;
    private var field:TextField;
    private var bonus:Number = 0x10;
    private var rate:Number = 1.5e-1;
    public var title:String = "High scores";

    /* Block comment: the field is created on demand.
       FIXME: the field overlaps the timer at 800x600. */
    public function Scoreboard()
    {
        scores = new Array();
        field = this.createTextField("board", 1, 10, 10, 200, 300);
        field.multiline = true;
        this.onEnterFrame = Delegate.create(this, update);
    }

    public function get count():Number
    {
        return scores.length;
    }

    public function add(name:String, points:Number):Void
    {
        if (isNaN(points) || points < 0) {
            trace("ignoring score for " + name);
            return;
        }
        scores.push({name: name, points: points + bonus});
        scores.sortOn("points", Array.DESCENDING | Array.NUMERIC);
        while (scores.length > MAX_SCORES) {
            scores.pop();
        }
    }

    private function update():Void
    {
        var text:String = title + "\n";
        for (var i:Number = 0; i < scores.length; i++) {
            text += (i + 1) + ". " + scores[i].name + '\t' + scores[i].points + "\n";
        }
        field.text = text;
        _alpha = (_currentframe % 2 == 0) ? 100 : 80;
    }

    public function reset():Void
    {
        var pattern = /^\s+$/g;
        try {
            scores = [];
        } catch (e:Error) {
            trace(e.message);
        } finally {
            _root.gotoAndStop("start");
        }
        switch (typeof _global.mode) {
            case "string":
                trace("mode is " + _global.mode);
                break;
            default:
                trace(undefined == null);
        }
        do {
            bonus--;
        } while (bonus > 0 && !isFinite(rate));
        delete this.onEnterFrame;
    }
}

#initclip
Object.registerClass("ScoreboardSymbol", game.Scoreboard);
#endinitclip
