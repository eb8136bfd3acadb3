// The bell: a short tone through Web Audio, queued so that bells asked for
// together are heard one after another, as the desktop's are.

const kBellMs = 160;  // a lost ball's four bells start this far apart

export class Bell {
    constructor() {
        this.audio = null;
        this.nextFree = 0;
    }

    // A browser lets a page sound only after the player's first press: each
    // press and key wakes the audio, so that it is ready for the first bell.
    wake() {
        if (!this.audio) {
            const Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return;
            this.audio = new Context();
        }
        if (this.audio.state === "suspended") this.audio.resume();
    }

    ring() {
        this.wake();
        const audio = this.audio;
        if (!audio) return;
        const start = Math.max(audio.currentTime, this.nextFree);
        this.nextFree = start + kBellMs / 1000;
        const osc = audio.createOscillator();
        const gain = audio.createGain();
        osc.type = "sine";
        osc.frequency.value = 880;
        gain.gain.setValueAtTime(0.0001, start);
        gain.gain.exponentialRampToValueAtTime(0.3, start + 0.005);
        gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.14);
        osc.connect(gain).connect(audio.destination);
        osc.start(start);
        osc.stop(start + 0.15);
    }
}
