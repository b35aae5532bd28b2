// The page as an app to install that plays offline, where it comes from a
// web server: its manifest, and the service worker (sw.js, written by the
// build) that keeps this build's files after one visit. Opened from a file,
// or where there are no service workers, the page simply plays.
"use strict";

if (/^https?:$/.test(location.protocol)) {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);

    // After the page has loaded, so that its own files come first.
    if ("serviceWorker" in navigator) {
        window.addEventListener("load", () => {
            navigator.serviceWorker.register("sw.js").catch((error) => {
                console.warn("Crawlie will not play offline:", error && error.message);
            });
        });
    }
}
