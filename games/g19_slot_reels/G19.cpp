#include "games/g19_slot_reels/G19.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/DefinitionReader.h"
#include "core/GameData.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G19);

namespace {
// A strip shows the place before the first and the two after the last, so that a window at
// either end of a turn still has symbols above and below the middle one.
constexpr size_t kStripSymbols = G19::kPlaces + 3;
}  // namespace

void G19::bind(eng::Binder& b) {
    b.refs("slots", slots);
    b.refs("blurs", blurs);
    b.refs("stops", stops);
    b.refs("payIcons", payIcons);
    b.refs("payTexts", payTexts);
    b.ref("winText", winText);
}

void G19::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

std::string G19::LoadContent(const GameData& _game) {
    const std::string file = _game.folder + "/reels.json";
    auto json = eng::Resources::ReadJson(file);
    if (!json) return json.error;
    DefinitionReader r(json.value, file);
    std::vector<Place> read;
    r.ObjectList("places", [&](DefinitionReader& e, size_t) {
        Place p;
        e.Integer("value", p.value);
        e.Picture("symbol", p.symbol);
        if (!p.symbol.empty() && !eng::Resources::PicturePath(p.symbol.name))
            e.Fail(e.Name("symbol"), "no picture \"" + p.symbol.name + "\"");
        read.push_back(std::move(p));
    });
    r.RejectUnknown();
    if (r.ok() && read.size() != size_t(kPlaces))
        r.Fail("places", "expected " + std::to_string(kPlaces) + " places, one per symbol of a turn, found " +
                             std::to_string(read.size()));
    // The player reads a symbol as its value: one symbol, one value.
    std::map<std::string, uint16_t> valueOf;
    for (size_t i = 0; r.ok() && i < read.size(); ++i) {
        auto [it, fresh] = valueOf.emplace(read[i].symbol.name, read[i].value);
        if (!fresh && it->second != read[i].value)
            r.Fail(r.Name("places", i) + ".value", "\"" + read[i].symbol.name + "\" is worth " +
                                                       std::to_string(it->second) + " elsewhere on the strip, found " +
                                                       std::to_string(read[i].value));
    }
    if (!r.ok()) return r.errors().front();
    places = std::move(read);
    return PaintReels(file);
}

std::string G19::PaintReels(const std::string& _file) {
    const std::string layout = "the template's field ";
    if (slots.size() != size_t(kReels) || std::count(slots.begin(), slots.end(), nullptr) > 0)
        return layout + "'slots': expected " + std::to_string(kReels) + " reel strips, one per button";
    for (size_t s = 0; s < slots.size(); ++s) {
        eng::Object* strip = slots[s];
        if (strip->childCount() != kStripSymbols)
            return layout + "'slots[" + std::to_string(s) + "]': expected " + std::to_string(kStripSymbols) +
                   " symbols on the strip, found " + std::to_string(strip->childCount());
        for (size_t j = 0; j < kStripSymbols; ++j) {
            auto* image = strip->child(j)->GetComponent<eng::Image>();
            if (!image) return layout + "'slots[" + std::to_string(s) + "]': symbol " + std::to_string(j) + " has no Image";
            image->SetPicture(places[(j + kPlaces - 1) % kPlaces].symbol);
        }
    }

    // The pay table, best first: one entry per paying symbol.
    std::vector<const Place*> paying;
    for (const Place& p : places)
        if (p.value > 0 && std::none_of(paying.begin(), paying.end(), [&](const Place* q) { return q->symbol == p.symbol; }))
            paying.push_back(&p);
    std::stable_sort(paying.begin(), paying.end(), [](const Place* a, const Place* b) { return a->value > b->value; });
    const size_t shown = std::min(payIcons.size(), payTexts.size());
    if (shown > 0 && paying.size() > shown)
        return _file + ": field 'places': " + std::to_string(paying.size()) + " paying symbols, but the pay table shows " +
               std::to_string(shown);
    for (size_t i = 0; i < shown; ++i) {
        const bool used = i < paying.size();
        if (payIcons[i]) {
            payIcons[i]->obj().SetActive(used);
            if (used) payIcons[i]->SetPicture(paying[i]->symbol);
        }
        if (payTexts[i]) {
            payTexts[i]->obj().SetActive(used);
            if (used) payTexts[i]->SetText("$" + std::to_string(paying[i]->value));
        }
    }
    return {};
}

void G19::OnStart() {
    // Without its table the game never started (the run sends the player back); nothing to spin.
    if (places.size() != size_t(kPlaces)) return;
    CreateData();
    if (winText) winText->obj().SetActive(false);
    // Before the first spin the reels stand unlit: nothing has been stopped yet.
    for (eng::Object* o : blurs)
        if (o) o->SetActive(false);
    for (eng::Object* o : stops)
        if (o) o->SetActive(false);
    StartRoutine(StartRound(kCountIn), "StartRound");
}

void G19::CreateData() {
    for (size_t k = 0; k < data.size(); ++k) data[k] = places[k % size_t(kPlaces)].value;
}

eng::Routine G19::StartRound(float _wait) {
    if (scoreBonus >= scoreTarget) co_return;
    co_await eng::Wait(_wait);
    SlotTurn();
    co_await eng::Wait(0.2f);
    canStop = true;
}

void G19::SlotTurn() {
    auto& tweens = run().Tweens();
    if (winText) winText->obj().SetActive(false);
    for (int i = 0; i < kReels; ++i) {
        isTurning[size_t(i)] = true;
        speeds[size_t(i)] = run().Rand().Range(speedRange.first, speedRange.second);
        ShowReel(i, true);
        eng::Object* strip = slots[size_t(i)];
        strip->rect().anchoredPosition = {0, 0};
        turns_[size_t(i)] = tweens.MoveY(strip, float(maxTurn), speeds[size_t(i)])
                                .From(0.f)
                                .Ease(eng::Ease::Linear)
                                .Loop(eng::LoopMode::Clamp)
                                .id();
    }
}

void G19::OnPress(int _index) {
    if (canStop) StopTurn(_index);
}

void G19::StopTurn(int _index) {
    if (_index < 0 || _index >= kReels || !isTurning[size_t(_index)]) return;
    eng::Object* strip = slots[size_t(_index)];
    run().Tweens().Stop(turns_[size_t(_index)]);
    turns_[size_t(_index)] = 0;
    isTurning[size_t(_index)] = false;
    // The strip only moves within one turn; a place past the table's end would pay nothing known.
    const float place = std::floor(strip->rect().anchoredPosition.y / kPlace);
    itemsGet[size_t(_index)] = uint8_t(std::clamp(place, 0.f, float(kPlaces)));
    strip->rect().anchoredPosition = {0, float(itemsGet[size_t(_index)]) * kPlace};
    ShowReel(_index, false);
    run().PlaySound("reel_stop");

    // Only the press that stops the last reel pays, so a spin pays once.
    if (std::none_of(isTurning.begin(), isTurning.end(), [](bool t) { return t; })) {
        canStop = false;
        GetReward();
    }
}

void G19::GetReward() {
    uint32_t payout = 0;
    for (uint8_t place : itemsGet) payout += data[std::min<size_t>(place, data.size() - 1)];
    lastPayout = uint16_t(std::min<uint32_t>(payout, 0xFFFF));
    // Winnings are 16-bit: they stop at the top rather than wrap back to a small sum.
    scoreBonus = uint16_t(std::min<uint32_t>(uint32_t(scoreBonus) + payout, 0xFFFF));
    if (lastPayout > 0) {
        run().PlaySound("reel_pay");
        if (winText) {
            winText->SetText("+$" + std::to_string(lastPayout));
            winText->obj().SetActive(true);
            winText->obj().rect().localScale = {0.5f, 0.5f};
            run().Tweens().Scale(&winText->obj(), {1, 1}, 0.25f).Ease(eng::Ease::OutBack);
        }
    }
    StartRoutine(StartRound(0.5f), "StartRound");
}

void G19::ShowReel(int _index, bool _turning) {
    if (size_t(_index) < blurs.size() && blurs[size_t(_index)]) blurs[size_t(_index)]->SetActive(_turning);
    if (size_t(_index) < stops.size() && stops[size_t(_index)]) stops[size_t(_index)]->SetActive(!_turning);
}

EndBonus G19::Bonus() {
    // One point per scoreTarget / maxScoreBonus won ($12.50), cut to a whole number.
    const float perPoint = float(scoreTarget) / float(maxScoreBonus);
    const float won = std::trunc(float(scoreBonus) / perPoint);
    return {.score = int32_t(std::min(float(maxScoreBonus), won)),
            .time = Points::ForTime(run().TimeLeft(), 50, maxTimeBonus)};
}

int G19::Hint() const {
    if (!playing() || !canStop) return kHintNone;
    // The reels are a blur: no symbol can be aimed at, so any spinning reel is right to stop.
    if (std::all_of(isTurning.begin(), isTurning.end(), [](bool t) { return t; })) return kHintAny;
    for (int i = 0; i < kReels; ++i)
        if (isTurning[size_t(i)]) return i;
    return kHintNone;
}
