// The program's WebGL, linked into tile-rescue.js before the generated code. The renderer asks
// whether its framebuffer is complete every time it draws into a texture (the composed scene),
// and WebGL answers that only after the GPU process has caught up with every command before it:
// a wait of several milliseconds a frame on a phone. A framebuffer whose colour texture was once
// found complete stays so as long as that texture stays attached (the renderer never changes a
// target texture's size or format), so each texture a framebuffer holds is asked about once.
(function () {
  function remember(Context) {
    if (typeof Context === 'undefined' || !Context.prototype.checkFramebufferStatus) return;
    var proto = Context.prototype;
    var check = proto.checkFramebufferStatus;
    var attach = proto.framebufferTexture2D;
    var renderbuffer = proto.framebufferRenderbuffer;
    var bound = function (gl, target) {
      return gl.getParameter(target === 0x8CA8 /* READ_FRAMEBUFFER */ ? 0x8CAA : 0x8CA6 /* FRAMEBUFFER_BINDING */);
    };
    // The texture at the colour attachment as last set (anything else attached: asked anew).
    proto.framebufferTexture2D = function (target, attachment, textarget, texture, level) {
      attach.call(this, target, attachment, textarget, texture, level);
      var fb = bound(this, target);
      if (fb) fb.tileColour = attachment === 0x8CE0 /* COLOR_ATTACHMENT0 */ && level === 0 ? texture : undefined;
    };
    proto.framebufferRenderbuffer = function (target, attachment, rbtarget, rb) {
      renderbuffer.call(this, target, attachment, rbtarget, rb);
      var fb = bound(this, target);
      if (fb) fb.tileColour = undefined;
    };
    proto.checkFramebufferStatus = function (target) {
      var fb = bound(this, target);
      var colour = fb && fb.tileColour;
      if (colour && colour.tileCompleteIn === fb) return 0x8CD5;  // FRAMEBUFFER_COMPLETE
      var status = check.call(this, target);
      if (colour && status === 0x8CD5) colour.tileCompleteIn = fb;
      return status;
    };
  }
  if (typeof window !== 'undefined') {
    remember(window.WebGLRenderingContext);
    remember(window.WebGL2RenderingContext);
  }
})();
