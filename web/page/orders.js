// The orders the page shares with the PC's module, as the module gives
// them (page_orders, pc/web/page_orders.cpp): the PC's own keys, its
// commands, its looks, the figures of the view's layout and the modifiers
// of a key event, each a list of names by number (a modifier's bit is
// 1 << its number); and the screen's size in pixels.
export const orders = {pcKeys: [], commands: [], looks: [], layout: [], modifiers: [], screen: {width: 0, height: 0}};

// Read from the first module made; every module of the build has the same.
export function learnOrders(module) {
  if (!orders.pcKeys.length) Object.assign(orders, JSON.parse(module.ccall('page_orders', 'string', [], [])));
}

// The bits of `held` ({ctrl, alt, numLock, shift}, each true or not).
export function modifierBits(held) {
  return orders.modifiers.reduce((bits, name, number) => (held[name] ? bits | 1 << number : bits), 0);
}
