// SPDX-License-Identifier: MIT
// The page is shown on a black base so nothing flashes white over the window while it loads.
// A page that paints no background of its own gets white once its document is ready, as a
// browser would show it.
(function () {
    function bare(element) {
        if (!element) return true;
        var style = getComputedStyle(element);
        return style.backgroundImage === 'none' &&
            (style.backgroundColor === 'transparent' || style.backgroundColor === 'rgba(0, 0, 0, 0)');
    }
    if (bare(document.documentElement) && bare(document.body))
        document.documentElement.style.backgroundColor = '#fff';
})();
