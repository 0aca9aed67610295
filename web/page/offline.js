// Offline: the service worker (the site's offline.js) keeps this build
// for offline use. A newer build's waits while a page runs on this one; the
// page offers to load it, as a whole: the newer worker takes over, and the
// page loads afresh.
const updateButton = document.getElementById('update');

function offerNewVersions(registration, takeOver) {
  const offerIfWaiting = () => {
    updateButton.hidden = !(registration.waiting && navigator.serviceWorker.controller);
  };
  offerIfWaiting();
  registration.addEventListener('updatefound', () => registration.installing.addEventListener('statechange', offerIfWaiting));
  updateButton.addEventListener('click', () => {
    takeOver.asked = true;
    if (registration.waiting) registration.waiting.postMessage('take over');
  });
}

export function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  const takeOver = {asked: false};
  // After the load, so that it takes nothing from the first frame.
  window.addEventListener('load', () => navigator.serviceWorker.register('offline.js')
    .then(registration => offerNewVersions(registration, takeOver)).catch(() => {}));
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (takeOver.asked) location.reload();
  });
}
