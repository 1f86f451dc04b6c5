/*
 * Works out fixed positions on the play screen from the top down. The pause button is placed from
 * the scene's size and the top margin, the board from the pause button's position, and the spin
 * sprite from the board's position. Call them in that order, since each reads the placement of the
 * one before.
 */
#include "board/PlayLayout.h"

#include "board/BoardView.h"
#include "board/rules/Geometry.h"
#include "engine/Button.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"

using namespace engine;

void PlayLayout::addBackground(Scene* scene) { scene->addChild(ColorLayer::create(Color4B(25, 29, 41, 255))); }

Button* PlayLayout::addPauseButton(Scene* scene) {
    const Size win = scene->getContentSize();
    Button* pause = Button::createPicture("game-pause.png");
    const Size size = pause->getContentSize();
    pause->setPosition(win.width - size.width / 2 - 10,
                       win.height - size.height / 2 - 10 - CommonUtils::designMarginTopCompact());
    pause->setName("pause");
    scene->addChild(pause);
    return pause;
}

BoardView* PlayLayout::addBoard(Scene* scene, const Node* pauseButton) {
    BoardView* board = BoardView::create();
    if (!board) return nullptr;
    // The top margin counts twice: once for the pause button, once more for the board.
    const float top = CommonUtils::designMarginTopCompact();
    const float pauseBottom = pauseButton->getPositionY() - pauseButton->getContentSize().height / 2;
    // The full board height is subtracted because the position stands for the board's lower left
    // corner; a scene 1080 wide gives x = (1080 - 756) / 2 = 162.
    board->setPosition((scene->getContentSize().width - rules::kBoardWidth) / 2,
                       pauseBottom - 10 - rules::kBoardHeight - 20 - top);
    scene->addChild(board);
    return board;
}

Sprite* PlayLayout::addSpinSprite(Scene* scene, const BoardView* board, int z) {
    Sprite* spin = Sprite::createOrEmpty("game-spin.png");
    // The factor 3/5 puts the sprite above the midpoint: a tool row base of 200 and a board at 700
    // give 540, not 450. The board must not be null here.
    spin->setPosition(scene->getContentSize().width / 2, (toolRowBase() + board->getPositionY()) * 3 / 5);
    spin->setVisible(false);
    scene->addChild(spin, z);
    return spin;
}

float PlayLayout::toolRowBase() { return CommonUtils::designMarginBottom() + AdUtils::bannerHeight(); }
