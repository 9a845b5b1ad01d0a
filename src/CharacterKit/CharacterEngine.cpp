#include "CharacterKit/CharacterEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CharacterKit/PoseTarget.h"

namespace CharacterKit {

using AppCore::Activity;

namespace {

constexpr double pi = std::numbers::pi;

double clamp01(double x)
{
    return std::min(std::max(x, 0.0), 1.0);
}

double clampTo(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}

// Damping of ratio `zeta` for stiffness `k`.
double damping(double zeta, double k)
{
    return 2 * zeta * std::sqrt(k);
}

bool isActive(Activity act)
{
    switch (act) {
    case Activity::listening:
    case Activity::processing:
    case Activity::delivering:
    case Activity::recording:
    case Activity::muted:
    case Activity::needsYou:
        return true;
    default:
        return false;
    }
}

bool isRestingAtTheEdge(Activity act)
{
    return act == Activity::peeking || act == Activity::sleeping || act == Activity::idleSoft
        || act == Activity::napping;
}

} // namespace

bool CharacterEngine::isSettled() const
{
    if (shot)
        return false;
    const Spring* springs[] = { &reveal, &stretchS, &squashS, &leanS, &saccadeS, &moodIntensityS, &peekS, &postureLeanS,
        &leanZS, &scaleS, &eyeOpenS, &eyeWidenS, &browRaiseS, &browAsymS, &armLS, &armRS, &mouthOpenS, &mouthCurveS,
        &recDotS, &waveEnvS, &bubbleScaleS, &opacityS, &sinkS, &gazeConvergeS, &sceneS, &perchS };
    static_assert(std::size(springs) == 26);
    return std::all_of(std::begin(springs), std::end(springs), [](const Spring* s) { return s->isSettled(); });
}

void CharacterEngine::fire(OneShotKind kind)
{
    shot = OneShot { kind, 0, duration(kind) };
    shotAmp = 1;
}

void CharacterEngine::fire(OneShotKind kind, double velocity)
{
    shot = OneShot { kind, 0, duration(kind) };
    shotAmp = std::min(std::abs(velocity) / 1200, 1.0);
}

void CharacterEngine::bumpMood(double x)
{
    moodIntensityS.value = std::max(moodIntensityS.value, std::min(x, 1.0));
}

double CharacterEngine::revealProgress() const
{
    return clamp01(reveal.value);
}

CharacterFrame CharacterEngine::step(const EngineInputs& inputs, double dt)
{
    const Activity act = inputs.state.activity;
    const bool reduced = inputs.reducedMotion;
    const double m = reduced ? 0 : 1;
    const double a = clamp01(inputs.discretion) * m;
    const double zeta = reduced ? 1 : 0.55;

    // A. Motion, clock and glow. Frozen is decided before anything moves.
    const bool frozen = reduced && isSettled();
    if (!frozen)
        clock += dt;
    double glow = 0;
    if (!inputs.pendingGlow) {
        glowPhase = 0;
    } else if (!frozen) {
        glowPhase = std::fmod(glowPhase + dt, 45);
        glow = glowPhase < 1 ? m * (1 - std::cos(2 * pi * glowPhase)) / 2 : 0;
    }

    // B. Recording-bar scene.
    double sceneTarget = 0;
    double sceneK = reduced ? 2000 : 360;
    if (act == Activity::recording) {
        if (lastActivity != Activity::recording) {
            exitBouncePending = false;
            if (!reduced)
                fire(OneShotKind::startle);
        }
        lastActivity = Activity::recording;
        sceneTarget = 1;
        sceneK = reduced ? 2000 : 55;
    } else {
        if (lastActivity == Activity::recording && !reduced && sceneS.value > 0.5)
            exitBouncePending = true;
        lastActivity = act;
    }
    sceneS.step(sceneTarget, sceneK, 2 * std::sqrt(sceneK), dt);
    if (exitBouncePending && sceneS.value < 0.5) {
        fire(OneShotKind::land);
        exitBouncePending = false;
    }
    const bool sceneActive = act == Activity::recording || sceneS.value > 0.002;

    // C. Perch on the chat panel; a scene forces it off.
    if (sceneActive && !frozen)
        vigilPhase += dt * 2 * pi / 7;
    double perchTarget = 0;
    double perchK = reduced ? 2000 : 360;
    if (!sceneActive && inputs.perched) {
        if (!perchWasOn && !reduced)
            fire(OneShotKind::startle);
        perchWasOn = true;
        perchTarget = 1;
        perchK = reduced ? 2000 : 55;
    } else {
        if (perchWasOn && !reduced && perchS.value > 0.5)
            perchExitBouncePending = true;
        perchWasOn = false;
    }
    perchS.step(perchTarget, perchK, 2 * std::sqrt(perchK), dt);
    if (perchExitBouncePending && perchS.value < 0.5) {
        fire(OneShotKind::land);
        perchExitBouncePending = false;
    }
    const double perch = clamp01(perchS.value);
    if (!frozen && perch > 0.002)
        perchWatchPhase += dt * 0.35;

    // D. Mood intensity decays, critically damped.
    moodIntensityS.step(0, 30, 2 * std::sqrt(30.0), dt);
    const double moodIntensity = moodIntensityS.value;

    // E. Pose target.
    const PoseTarget pose = PoseTarget::forActivity(act, inputs)
                                .applyingDailyMood(inputs.dailyMood, act)
                                .applyingMood(inputs.state.mood, moodIntensity);

    // F. One-shot; impulses act on their rising edge only.
    OneShotOffsets offsets;
    if (shot) {
        const OneShotOffsets prev = OneShotOffsets::at(shot->kind, shot->t, shot->dur);
        const bool firstFrame = shot->t == 0;
        const double prevKick = firstFrame ? 0 : prev.kickImpulse;
        const double prevSquash = firstFrame ? 0 : prev.squashImpulse;
        shot->t += dt;
        offsets = OneShotOffsets::at(shot->kind, shot->t, shot->dur);
        if (offsets.kickImpulse != 0 && prevKick == 0)
            stretchS.velocity += m * offsets.kickImpulse * shotAmp;
        if (offsets.squashImpulse != 0 && prevSquash == 0)
            squashS.value += m * offsets.squashImpulse * shotAmp;
        if (shot->t >= shot->dur)
            shot.reset();
    }

    // G. Reveal.
    double revealTarget = 1;
    if (!inputs.dragging && isRestingAtTheEdge(act) && inputs.docked)
        revealTarget = act == Activity::sleeping ? 0.15 : 0.35 + 0.65 * inputs.proximity;
    reveal.step(revealTarget, 200, reduced ? 2 * std::sqrt(200.0) : 24, dt);
    const double r = clamp01(reveal.value);

    // H. Phases.
    if (!frozen) {
        bobPhase += dt * 2 * pi / pose.bobPeriod;
        swayPhase += dt * 2 * pi / 4.7;
    }
    double nudge = 0;
    if (act == Activity::needsYou) {
        if (!frozen)
            pokePhase += dt * 2 * pi / 2.4;
        nudge = a * 3 * std::max(std::sin(pokePhase), 0.0);
    } else {
        pokePhase = 0;
    }
    pokeContribution = nudge;

    // I. Lean from the edge and from dragging.
    const double edgeLean = inputs.docked ? (inputs.edgeSide == EdgeSide::right ? 6 : -6) * (1 - r) : 0;
    const double dragLean = std::abs(inputs.dragVelX) > 22 ? clampTo(-0.013 * inputs.dragVelX, -12, 12) : 0;
    leanS.step(dragLean + edgeLean, 150, reduced ? 2 * std::sqrt(150.0) : 20, dt);

    // J. Stretch and squash.
    stretchS.step(0, 330, 15, dt);
    const double stretch = clampTo(stretchS.velocity * 0.004, -0.06, 0.06);
    squashS.step(0, 260, 26, dt);
    const double squash = clampTo(squashS.value, -0.3, 0.3);

    // K. Pose springs.
    double lid = clamp01(inputs.lidHeaviness);
    if (inputs.dailyMood == AppCore::DailyMood::sleepy)
        lid = std::max(lid, 0.5);
    const double c120 = damping(zeta, 120);
    const double c90 = damping(zeta, 90);
    const double c180 = damping(zeta, 180);
    const double c140 = damping(zeta, 140);
    const double c160 = damping(zeta, 160);
    peekS.step(pose.peek + offsets.peekOffset, 120, c120, dt);
    postureLeanS.step(pose.postureLean, 90, c90, dt);
    leanZS.step(pose.leanZ, 90, c90, dt);
    scaleS.step(pose.scaleBias + offsets.scaleOffset, 120, c120, dt);
    eyeOpenS.step(std::max(0.0, pose.eyeOpenBase + offsets.eyeOpenOffset - 0.35 * lid), 200, damping(zeta, 200), dt);
    eyeWidenS.step(pose.eyeWiden + offsets.eyeWidenOffset, 180, c180, dt);
    browRaiseS.step(pose.browRaise + offsets.browRaiseOffset, 140, c140, dt);
    browAsymS.step(pose.browAsym, 140, c140, dt);
    armLS.step(pose.armL + offsets.armLOffset, 120, c120, dt);
    armRS.step(pose.armR + offsets.armROffset, 120, c120, dt);
    mouthOpenS.step(pose.mouthOpen + offsets.mouthOpenOffset, 180, c180, dt);
    mouthCurveS.step(pose.mouthCurve + offsets.mouthCurveOffset, 160, c160, dt);
    recDotS.step(pose.recDot, 120, c120, dt);
    waveEnvS.step(pose.waveEnvelope, 160, c160, dt);
    opacityS.step(pose.opacity, 90, c90, dt);
    sinkS.step(pose.sink, 90, c90, dt);
    gazeConvergeS.step(pose.gazeConverge, 120, c120, dt);
    const bool bubbleOpen = act == Activity::listening || act == Activity::processing || act == Activity::delivering;
    bubbleScaleS.step(bubbleOpen ? 1 : 0, 260, damping(zeta, 260), dt);

    // L. Peek and edge: a perched ghost is always fully out.
    const double p = clamp01(peekS.value);
    const double peekOut = inputs.docked ? p + perch * (1 - p) : 1;
    const EdgeSide edgeOut = inputs.docked ? inputs.edgeSide : EdgeSide::none;

    // M. Glance toward a fast pointer, kicked once per rise above the threshold.
    const bool fast = inputs.cursorSpeed > 2500;
    if (fast && !cursorSpeedWasHigh)
        saccadeS.velocity += a * 6;
    cursorSpeedWasHigh = fast;
    saccadeS.step(0, 220, 26, dt);
    const double s = clamp01(saccadeS.value);

    // N. Gaze.
    const double q = isActive(act) ? 1 : inputs.proximity;
    const double restX = inputs.docked ? (inputs.edgeSide == EdgeSide::right ? -0.5 : 0.5) : 0;
    const double restY = inputs.docked ? 0.14 : 0;
    const double baseX = restX * (1 - q) + inputs.cursorGaze.width * q;
    const double baseY = restY * (1 - q) + inputs.cursorGaze.height * q;
    double x = baseX + s * (inputs.cursorGaze.width - baseX);
    double y = baseY + s * (inputs.cursorGaze.height - baseY);
    if (offsets.gazeAvertX != 0 || offsets.gazeAvertY != 0) {
        const double avertX = inputs.edgeSide == EdgeSide::left ? -offsets.gazeAvertX : offsets.gazeAvertX;
        x = clampTo(x + avertX, -1, 1);
        y = clampTo(y + offsets.gazeAvertY, -1, 1);
    }
    const double scene = clamp01(sceneS.value);
    y = y + scene * (0 - y);
    y = y + perch * ((inputs.chatTyping ? -0.7 : -0.35) - y);
    x = x + scene * (a * 0.85 * std::sin(vigilPhase) - x);
    x = x + perch * (a * 0.25 * std::sin(perchWatchPhase) - x);

    // O. Wave energy.
    if (!frozen)
        wavePhase += dt * 11 * pi;
    const double audio = inputs.state.audioLevel;
    const double level = audio < 0 ? 0.3 : 0.3 + 0.7 * std::min(audio, 1.0);
    const double waveEnergy
        = clamp01(level * clamp01(waveEnvS.value) * ((1 - a) / 2 + a * (1 + std::sin(wavePhase)) / 2));

    // P. Body.
    const double lean = postureLeanS.value + leanS.value + offsets.gestureLean
        + a * 5 * pose.confused * std::sin(1.7 * clock) + a * 1.6 * std::sin(swayPhase);
    const double scale
        = 0.1 * stretchS.value + (1 + 0.02 * a * std::sin(bobPhase)) * (0.66 + 0.34 * peekOut + scaleS.value);
    const double bobY = pokeContribution + a * std::sin(bobPhase) * (2.5 + 1.8 * r + pose.bobAmp);

    // Q. Eyes.
    const bool asleep = act == Activity::sleeping || act == Activity::napping;
    const double blink = blinker.tick(asleep, reduced, dt);
    const double eyeOpen = clamp01(eyeOpenS.value) * blink;

    // R. The frame.
    return CharacterFrame {
        .activity = sceneActive ? Activity::recording : act,
        .mood = inputs.state.mood,
        .moodIntensity = moodIntensity,
        .audioLevel = inputs.state.audioLevel,
        .bobY = bobY,
        .sink = sinkS.value,
        .scale = scale,
        .stretch = stretch,
        .squash = squash,
        .lean = lean,
        .leanZ = leanZS.value,
        .peek = peekOut,
        .edgeSide = edgeOut,
        .gaze = { x, y },
        .gazeConverge = clamp01(gazeConvergeS.value),
        .eyeOpen = eyeOpen,
        .eyeWiden = clamp01(eyeWidenS.value),
        .browRaise = browRaiseS.value,
        .browAsym = browAsymS.value,
        .mouthOpen = clamp01(mouthOpenS.value),
        .mouthCurve = mouthCurveS.value,
        .armL = armLS.value,
        .armR = armRS.value,
        .armPose = offsets.armPoseOverride.value_or(pose.armPose),
        .recDot = clamp01(recDotS.value),
        .waveEnergy = waveEnergy,
        .waveEnvelope = clamp01(waveEnvS.value),
        .recordingSeconds = inputs.recordingSeconds,
        .recordingPaused = inputs.recordingPaused,
        .sceneProgress = clamp01(sceneS.value),
        .sceneActive = sceneActive,
        .perchProgress = perch,
        .opacity = clamp01(opacityS.value),
        .bubbleScale = clamp01(bubbleScaleS.value),
        .deliveredLabel = inputs.deliveredLabel,
        .secretGlow = glow,
        .clock = clock,
        .reducedMotion = inputs.reducedMotion,
    };
}

} // namespace CharacterKit
