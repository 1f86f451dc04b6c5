/*
 * Stacks wide buttons in a popup and wires them to one shared handler, which can tell them apart
 * by tag. build() gives each button its index as tag, and pressedTag() reads that tag back from
 * the sender when the handler runs. buildWithSound() also picks out the sound button's icon, so
 * that a later toggleSound() can change its picture to match the stored switch.
 */
#include "screens/MenuColumn.h"

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

namespace menucolumn {
namespace {

constexpr const char* kSoundOn = "window-music-on.png";
constexpr const char* kSoundOff = "window-music-off.png";

Button* menuButton(const Entry& entry, int tag, const Button::Handler& handler, Sprite** iconOut) {
    Button* button = Button::create("common-btn2.png", Rect(69, 64, 2, 2));
    if (!button) return nullptr;
    button->setPreferredSize(Size(kButtonWidth, kButtonHeight));
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    button->setTag(tag);
    button->setName(entry.name);

    // Icon and text as one group centred on the button, 20 apart; the group is one
    // content node so that it follows the button's pressed look.
    Node* face = Node::create();
    face->setContentSize(Size(kButtonWidth, kButtonHeight));
    Sprite* icon = Sprite::createOrEmpty(entry.icon);
    Label* text = Label::create(LocalLanguage::getInstance()->localizedString(entry.textKey),
                                              CommonUtils::getSystemFont(), 44);
    if (!text) return nullptr;
    text->setTextColor(Color4B(116, 136, 199, 255));
    const float half = kButtonHeight / 2;
    // Each part is shifted by half the other's width, which centres the pair. An icon 40 wide and
    // a text 100 wide centre at 207.5 and 297.5: they span 187.5 to 347.5 with a gap of 20, around
    // the middle 267.5.
    icon->setPosition(kButtonWidth / 2 - text->getContentSize().width / 2 - 10, half);
    text->setPosition(kButtonWidth / 2 + icon->getContentSize().width / 2 + 10, half);
    face->addChild(icon);
    face->addChild(text);
    button->addContentNode(face);
    button->setTouchUpInsideCallback(handler);
    *iconOut = icon;
    return button;
}

}  // namespace

bool build(Node* window, const std::vector<Entry>& entries, const Button::Handler& handler,
           std::vector<Sprite*>* icons) {
    Layer* column = Layer::create();
    if (!column) return false;
    column->setPosition(0, kColumnBottom);
    window->addChild(column);
    const int n = static_cast<int>(entries.size());
    icons->clear();
    for (int k = 0; k < n; ++k) {
        Sprite* icon = nullptr;
        Button* button = menuButton(entries[static_cast<size_t>(k)], k, handler, &icon);
        // Failure stops at once; the column and the buttons made so far stay in the window.
        if (!button) return false;
        // y grows upwards, so the first entry gets the highest place: of four, tag 0 centres at 65
        // + 130 * 3 = 455 and tag 3 at 65.
        button->setPosition(window->getContentSize().width / 2,
                            kButtonHeight / 2 + kButtonHeight * static_cast<float>(n - 1 - k));
        column->addChild(button);
        icons->push_back(icon);
    }
    return true;
}

bool buildWithSound(Node* window, const std::vector<Entry>& entries, const Button::Handler& handler, int soundTag,
                    Sprite** soundIcon) {
    std::vector<Sprite*> icons;
    // On failure *soundIcon is left as it was.
    if (!build(window, entries, handler, &icons)) return false;
    *soundIcon = soundTag >= 0 && soundTag < static_cast<int>(icons.size()) ? icons[soundTag] : nullptr;
    return true;
}

int pressedTag(Ref* sender) {
    CommonUtils::playClickSound();
    auto* node = dynamic_cast<Node*>(sender);
    return node ? node->getTag() : -1;
}

Entry soundEntry() { return {CommonUtils::getSoundAvailable() ? kSoundOn : kSoundOff, "Sound", "sound"}; }

void toggleSound(Sprite* icon) {
    // Music always follows sound here, whatever it was stored as.
    const bool on = !CommonUtils::getSoundAvailable();
    // The store and the audio engine are both set, so the change counts now and soundEntry() shows
    // it the next time.
    CommonUtils::setSoundAvailable(on);
    CommonUtils::setMusicAvailable(on);
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsEnable(on);
    audio->setBackgroundMusicEnable(on);
    if (icon) icon->setFrame(on ? kSoundOn : kSoundOff);
}

}  // namespace menucolumn
