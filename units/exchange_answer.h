#pragma once
// How the target answers a fight's exchange: whether this sequence is the
// counter itself, the skill the target answers with (-1 a normal attack) and
// whether it declined to answer. The war map hands it to the fight scene,
// and the fight scene to itself when the counter starts.
struct ExchangeAnswer {
    bool isCounter = false;
    int counterSkill = -1;
    bool noCounter = false;
};
