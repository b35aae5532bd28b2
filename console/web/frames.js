// The picture on the page: the program draws its 320 x 200 picture in its
// own memory, and a frame puts the part that changed on the canvas. Nothing
// else wakes the page while the picture holds still but the next blink.
"use strict";

const crawlieFrames = (() => {
    const pictureBytes = 320 * 200 * 4;

    // `held()` says the game is held (its held picture is drawn); `hook`
    // counts the frames drawn and the timers set for a blink edge.
    function create(canvas, held, hook) {
        const picture = canvas.getContext("2d", { alpha: false });
        let framePending = false;
        let image = null;          // the program's picture bytes, as the canvas takes them
        let wholePicture = true;   // the next frame puts all of the picture on the canvas
        let blinkTimer = null;

        function drawFrame() {
            framePending = false;
            if (blinkTimer !== null) {
                clearTimeout(blinkTimer);
                blinkTimer = null;
            }
            let untilBlink = -1;
            if (held()) Module._crawlie_draw_held_frame();
            else untilBlink = Module._crawlie_draw_frame();
            const at = Module._crawlie_frame_bytes();
            if (at) {
                // One ImageData over the program's bytes, made again only if
                // they moved; the canvas takes just the rectangle that changed
                // (all of it the first time, and after it lost its picture).
                if (!image || image.data.buffer !== Module.HEAPU8.buffer || image.data.byteOffset !== at) {
                    image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, at, pictureBytes), 320, 200);
                    wholePicture = true;
                }
                const rectangle = Module._crawlie_frame_changed();
                const changed = (i) => Module.HEAPU8[rectangle + 2 * i] | (Module.HEAPU8[rectangle + 2 * i + 1] << 8);
                if (wholePicture) picture.putImageData(image, 0, 0);
                else if (changed(2) > 0) picture.putImageData(image, 0, 0, changed(0), changed(1), changed(2), changed(3));
                wholePicture = false;
                ++hook.frames;
            }
            // Nothing else wakes the page while the picture holds still.
            if (untilBlink >= 0) {
                ++hook.blinkWakeups;
                blinkTimer = setTimeout(() => {
                    blinkTimer = null;
                    request();
                }, Math.ceil(untilBlink));
            }
        }

        function request() {
            if (framePending) return;
            framePending = true;
            requestAnimationFrame(drawFrame);
        }

        // A canvas the browser dropped (to save memory) comes back blank.
        canvas.addEventListener("contextrestored", () => {
            wholePicture = true;
            request();
        });

        // The game has ended: no blink wakes the page again.
        function stop() {
            if (blinkTimer !== null) clearTimeout(blinkTimer);
        }

        return { request, stop };
    }

    return { create };
})();
