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

        // The blink timer wakes the page at the next blink edge, and stays
        // set over the frames drawn meanwhile: the edge does not move.
        let blinkAt = 0;  // when it fires, on the page's clock
        function wakeForBlink(untilBlink) {
            const at = performance.now() + untilBlink;
            if (blinkTimer !== null && Math.abs(at - blinkAt) < 1) return;
            if (blinkTimer !== null) clearTimeout(blinkTimer);
            ++hook.blinkWakeups;
            blinkAt = at;
            blinkTimer = setTimeout(() => {
                blinkTimer = null;
                request();
            }, Math.ceil(untilBlink));
        }

        function drawFrame() {
            framePending = false;
            let untilBlink = -1;
            if (held()) Module._crawlie_draw_held_frame();
            else untilBlink = Module._crawlie_draw_frame();
            const at = Module._crawlie_frame_bytes();
            if (at) {
                // One ImageData over the program's bytes, made again only if
                // they moved; the canvas takes just the rectangles that
                // changed (all of it the first time, and after it lost its
                // picture).
                if (!image || image.data.buffer !== Module.HEAPU8.buffer || image.data.byteOffset !== at) {
                    image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, at, pictureBytes), 320, 200);
                    wholePicture = true;
                }
                if (wholePicture) {
                    picture.putImageData(image, 0, 0);
                } else {
                    const changed = Module.HEAPU16, first = Module._crawlie_frame_changed() >> 1;
                    for (let i = 0, r = first + 1; i < changed[first]; ++i, r += 4) {
                        picture.putImageData(image, 0, 0, changed[r], changed[r + 1], changed[r + 2], changed[r + 3]);
                    }
                }
                wholePicture = false;
                ++hook.frames;
            }
            // Nothing else wakes the page while the picture holds still.
            if (untilBlink >= 0) {
                wakeForBlink(untilBlink);
            } else if (blinkTimer !== null) {
                clearTimeout(blinkTimer);
                blinkTimer = null;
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
